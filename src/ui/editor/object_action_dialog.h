#pragma once
// "Anweisung erstellen": one switching, opening or setting statement for one object. What it
// offers comes from ObjectActionFormOf; the text from BuildObjectAction.

#include "core/language/statement_forms.h"
#include "ui/editor/editor_context.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TClockInpE;
struct TPSObj;

class ObjectActionDialog : public QDialog
{
    Q_OBJECT

public:
    ObjectActionDialog(const EditorContext &ctx, const TPSObj &parentObj, const TPSObj &obj,
        const QString &oldLine, const QString &shownName);

    /// The statement after OK; empty when there is none.
    QString statement() const { return m_statement; }
    const ObjectActionForm &form() const { return m_form; }
    /// The choices as the controls hold them now.
    ObjectActionChoice choice() const;

    void accept() override;

private:
    void showChoice(const ObjectActionChoice &c);
    void actionChosen();
    void durationChanged();

    EditorContext m_ctx;
    const TPSObj &m_obj;
    ObjectActionForm m_form;
    QString m_shownName;
    QString m_statement;

    QFormLayout *m_rows = nullptr;
    bool m_durationShown = false;
    bool m_valueShown = false;
    QComboBox *m_actions = nullptr;
    TClockInpE *m_duration = nullptr;
    QLabel *m_durationText = nullptr;
    QComboBox *m_values = nullptr;
    QLineEdit *m_speed = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_status = nullptr;
};

/// Runs the dialog modally; the statement, or an empty text.
QString ObjectAction(const EditorContext &ctx, const TPSObj &parentObj, const TPSObj &obj,
    const QString &oldLine, const QString &shownName);
