#pragma once
// The workstation's side of the compile workflow: results go to the message display, the
// listing to the message list window. Until the object definition dialog exists, a located
// syntax error opens the message list at the listing line of that error. The display, the
// window and the log belong to the caller.

#include "core/workflow/compile_workflow.h"

class MessageDisplayDialog;
class TMsgListF;

class WorkstationCompileUi : public CompileUi
{
public:
    WorkstationCompileUi(MessageDisplayDialog &display, TMsgListF &messageList, ErrorLog &log);

    /// Non-blocking: the workflow logs its own messages.
    void showMessage(const QString &text, bool okButton, int ticks) override;
    void showMessageList() override;
    /// Shows the message list with the error's line selected and returns at once.
    void openObject(TPSObj &obj, const TDefStart &start) override;

private:
    MessageDisplayDialog &m_display;
    TMsgListF &m_messageList;
    ErrorLog &m_log;
};
