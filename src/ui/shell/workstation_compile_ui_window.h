#pragma once
// The workstation's side of the compile workflow: results go to the message display, the
// listing to the message list window. A located syntax error selects its listing line and
// opens the object's definition at the failing line. The display, the window and the log
// belong to the caller.

#include "core/workflow/compile_workflow.h"

#include <functional>

class MessageDisplayDialog;
class TMsgListF;

class WorkstationCompileUi : public CompileUi
{
public:
    /// objectEditor opens the definition of an object at a start position and returns when
    /// it is closed; without one only the message list shows the error.
    WorkstationCompileUi(MessageDisplayDialog &display, TMsgListF &messageList, ErrorLog &log,
        std::function<void(TPSObj &, const TDefStart &)> objectEditor = {});

    /// Non-blocking: the workflow logs its own messages.
    void showMessage(const QString &text, bool okButton, int ticks) override;
    void showMessageList() override;
    /// Shows the message list with the error's line selected, then the object editor.
    void openObject(TPSObj &obj, const TDefStart &start) override;

private:
    MessageDisplayDialog &m_display;
    TMsgListF &m_messageList;
    ErrorLog &m_log;
    std::function<void(TPSObj &, const TDefStart &)> m_objectEditor;
};
