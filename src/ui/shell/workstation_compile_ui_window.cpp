#include "ui/shell/workstation_compile_ui_window.h"

#include "core/language/listing.h"
#include "core/model/records.h"
#include "ui/shell/message_display_dialog.h"
#include "ui/shell/msg_list_window.h"

WorkstationCompileUi::WorkstationCompileUi(MessageDisplayDialog &display, TMsgListF &messageList,
    ErrorLog &log, std::function<void(TPSObj &, const TDefStart &)> objectEditor)
    : m_display(display)
    , m_messageList(messageList)
    , m_log(log)
    , m_objectEditor(std::move(objectEditor))
{
}

void WorkstationCompileUi::showMessage(const QString &text, bool okButton, int ticks)
{
    m_display.showMessage(text, okButton, ticks);
}

void WorkstationCompileUi::showMessageList()
{
    m_messageList.ShowList();
}

void WorkstationCompileUi::openObject(TPSObj &obj, const TDefStart &start)
{
    m_messageList.ShowList();
    const qsizetype line = m_log.locatedLine();
    m_messageList.selectLogLine(line >= 0 ? line : LocatedErrorLine(m_log.lines(), obj.ObjNam));
    if (m_objectEditor)
        m_objectEditor(obj, start);
}
