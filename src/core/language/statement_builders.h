#pragma once
// The exact text of every menu statement. The statement dialogs and the macro editor build
// their lines here so that the compiler and ClassifyLine see one spelling only. Names are
// passed as the user sees them; every builder puts "_" for their blanks.

#include <QString>
#include <QStringList>

/// A name as it stands in a statement: every blank replaced by "_".
QString StatementName(const QString &name);

/// "name einschalten", with " für " and the duration when duration ("hh:mm:ss") is not zero.
QString BuildSwitchOn(const QString &name, const QString &duration = QString());
QString BuildSwitchOff(const QString &name);
QString BuildToggle(const QString &name);
QString BuildOpen(const QString &name);
QString BuildClose(const QString &name);
/// "name fahren auf "state"".
QString BuildDriveTo(const QString &name, const QString &state);
/// "name gleich wie  other": two blanks before the other object.
QString BuildSameAs(const QString &name, const QString &other);
/// "name setzen auf "state"".
QString BuildSetState(const QString &name, const QString &state);
/// "name setzen auf "line1<BEL>line2..."".
QString BuildSetText(const QString &name, const QStringList &lines);
/// "name setzen auf value", with " Geschwindigkeit speed" when a speed is given.
QString BuildSetNumber(const QString &name, const QString &value, const QString &speed = QString());
/// "warte" and the duration; empty (no statement) for a zero duration.
QString BuildWait(const QString &duration);
QString BuildPlayWave(const QString &path);
QString BuildStartProgram(const QString &path);
QString BuildCallMacro(const QString &macro);
QString BuildStartMacro(const QString &macro);
/// "e-mail senden ("address,line1<BEL>line2...")", cut so that it ends after at most 1021
/// characters; empty when address and text are both empty.
QString BuildSendMail(const QString &address, const QStringList &lines);
/// "wenn condition dann".
QString BuildCondition(const QString &condition);
QString BuildBlockEnd();
QString BuildOtherwise();
/// "name:=expression".
QString BuildAssignment(const QString &name, const QString &expression);
QString BuildNoSend(const QString &name);
