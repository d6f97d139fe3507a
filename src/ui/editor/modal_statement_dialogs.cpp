#include "ui/editor/modal_statement_dialogs.h"

#include "ui/editor/condition_dialog.h"
#include "ui/editor/email_statement_dialog.h"
#include "ui/editor/file_statement_dialog.h"
#include "ui/editor/macro_select_dialog.h"
#include "ui/editor/object_action_dialog.h"
#include "ui/editor/wait_statement_dialog.h"

QString ModalStatementDialogs::objectAction(
    const TPSObj &parentObj, const TPSObj &obj, const QString &oldLine, const QString &shownName)
{
    return ObjectAction(m_ctx, parentObj, obj, oldLine, shownName);
}

QString ModalStatementDialogs::wait(const QString &oldLine)
{
    return Wait(m_ctx, oldLine);
}

QString ModalStatementDialogs::fileStatement(FileMode mode, const QString &oldLine)
{
    return FileStatement(m_ctx, mode, oldLine);
}

QString ModalStatementDialogs::selectMacro(
    MacroSelectMode mode, const QString &oldLine, const QString &leaveOut)
{
    return SelectMacro(m_ctx, mode, oldLine, leaveOut);
}

QString ModalStatementDialogs::eMail(const QString &oldLine)
{
    return EMail(m_ctx, oldLine);
}

QString ModalStatementDialogs::editCondition(const QString &oldLine)
{
    return EditCondition(m_ctx, oldLine,
        [this] { return SelectMacro(m_ctx, MacroSelectMode::DeviceTime, QString(), QString()); });
}
