#pragma once
// Start information of the object definition dialog: which page to show and, after a
// failed compile, the compiler's code, the failing line and the message.

#include <QString>
#include <QtGlobal>

struct TDefStart
{
    quint8 Page = 0;
    qint16 Code = 0; // compiler result code, 0 for none; 2: GPos is a line number from 1
    qint32 Zeile = 0;
    quint16 GPos = 0; // line number (Code 2) or character position in the program text
    QString Msg;
};
