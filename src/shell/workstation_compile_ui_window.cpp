/*
 * Passes compiler feedback to the workstation's windows: messages go to the message display
 * dialog, and opening an object shows the message list and selects the log line that reports that
 * object's syntax error.
 */
#include "shell/workstation_compile_ui_window.h"

#include "model/records.h"
#include "shell/message_display_dialog.h"
#include "shell/msg_list_window.h"

qsizetype LocatedErrorLine(const QStringList &lines, const QString &objName)
{
    // The search runs from the last line backwards, so the newest SYNTAX ERROR line for the object
    // wins; object names compare without regard to case.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("SYNTAX ERROR"))
            && ListingField(line, QStringLiteral("Objekt:")).compare(objName, Qt::CaseInsensitive)
                == 0)
            return i;
    }
    // Without a match the last log line is chosen, which is -1 for an empty log.
    return lines.size() - 1;
}

WorkstationCompileUi::WorkstationCompileUi(
    MessageDisplayDialog &display, TMsgListF &messageList, ErrorLog &log)
    : m_display(display)
    , m_messageList(messageList)
    , m_log(log)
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

void WorkstationCompileUi::openObject(TPSObj &obj, const TDefStart &)
{
    m_messageList.ShowList();
    m_messageList.selectLogLine(LocatedErrorLine(m_log.lines(), obj.ObjNam));
}
