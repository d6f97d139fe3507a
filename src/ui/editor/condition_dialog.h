#pragma once
// The condition dialog "Wenn - Bedingung bearbeiten": two comparisons and a join word become
// one line "wenn ... dann". The rules (operands, operators, values, the text) are
// core/language/condition_forms.h; the dialog only shows them and reads the widgets.

#include "core/language/condition_forms.h"
#include "ui/editor/editor_context.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QStatusBar;
class TClockInpE;

class ConditionDialog : public QDialog
{
    Q_OBJECT

public:
    /// oldLine is the line to change or empty for a new condition; pickDevice is asked for
    /// the device whose switching time is compared and returns its name or an empty text.
    ConditionDialog(
        const EditorContext &ctx, const QString &oldLine, std::function<QString()> pickDevice);

    /// The line built on OK; empty before, after Cancel or when closed incomplete.
    QString statement() const { return m_statement; }

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QComboBox *operand = nullptr;
        QComboBox *op = nullptr;
        QComboBox *value = nullptr;
        TClockInpE *time = nullptr;
        QDateEdit *date = nullptr;
        cond::OperandInfo info;
        bool numberRefused = false; // the range message was shown for the text as it stands
    };

    void buildRow(Row &row, int number);
    void operandChosen(Row &row);
    void applyOperand(Row &row);
    void showValueField(Row &row);
    void fill(Row &row, const cond::Comparison &c);
    qsizetype addOperand(const QString &operand);
    cond::Comparison comparisonOf(const Row &row) const;
    bool numberFits(const Row &row) const;
    bool checkNumber(Row &row);

    EditorContext m_ctx;
    std::function<QString()> m_pickDevice;
    QStringList m_operands;
    Row m_rows[2];
    QComboBox *m_join = nullptr;
    QStatusBar *m_status = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_statement;
};

/// Runs the dialog modally; the new line, or an empty text when cancelled or incomplete.
QString EditCondition(
    const EditorContext &ctx, const QString &oldLine, std::function<QString()> pickDevice);
