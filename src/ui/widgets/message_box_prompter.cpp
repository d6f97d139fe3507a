/*
 * Implements the workstation's prompter with modal QMessageBox dialogs, all under one caption and
 * parented to the widget the prompter was built with. The three notices only show text and return
 * once the box is closed. question builds its own box to get German buttons and maps the clicked
 * button back to an Answer.
 */
#include "ui/widgets/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// The caption every box of this prompter carries.
static const QString kCaption = QStringLiteral("DomoviaNX Studio");

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox::information(m_parent, kCaption, text);
}

void MessageBoxPrompter::warning(const QString &text)
{
    QMessageBox::warning(m_parent, kCaption, text);
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox::critical(m_parent, kCaption, text);
}

Prompter::Answer MessageBoxPrompter::question(const QString &text, Buttons buttons)
{
    QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::NoButton, m_parent);
    QAbstractButton *yes = nullptr;
    QAbstractButton *no = nullptr;
    QAbstractButton *ok = nullptr;
    // Every set other than OkCancel gets Ja and Nein, and every set but YesNo also gets Abbrechen.
    if (buttons == Buttons::OkCancel) {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    } else {
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    }
    if (buttons != Buttons::YesNo)
        box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return Answer::Yes;
    if (clicked && clicked == ok)
        return Answer::Ok;
    if (clicked && clicked == no)
        return Answer::No;
    // Abbrechen, or a box closed without any button, counts as No for a YesNo question and as
    // Cancel for all others.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}
