#include "ui/shell/wait_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WaitWindow::WaitWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitF"));
    setWindowTitle(QStringLiteral("Meldung"));

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("WaitLbl"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(220);

    m_cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancel->setObjectName(QStringLiteral("AbbruchBtn"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        Q_EMIT cancelRequested();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
}

QPoint WaitWindow::positionOver(const QRect &dialog)
{
    return QPoint((dialog.left() + dialog.width()) / 2, (dialog.top() + dialog.height()) / 2);
}

void WaitWindow::start(const QString &text, const QWidget *over)
{
    m_cancelled = false;
    setText(text);
    adjustSize();
    if (over)
        move(positionOver(over->frameGeometry()));
    show();
    raise();
}

void WaitWindow::finish()
{
    hide();
}

void WaitWindow::setText(const QString &text)
{
    m_text->setText(text);
}

QString WaitWindow::text() const
{
    return m_text->text();
}
