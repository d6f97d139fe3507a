#pragma once
// The statement and condition dialogs as the macro editor reaches them. Each call returns the
// statement text the user built, or an empty text for "no statement" (cancelled, incomplete
// or nothing chosen). Tests of the editor put scripted answers behind the same interface.

#include "core/language/statement_forms.h"

#include <QString>

struct TPSObj;

class StatementDialogs
{
public:
    virtual ~StatementDialogs() = default;
    /// The object action dialog for obj inside parentObj's program; shownName is the name as
    /// the list showed it.
    virtual QString objectAction(const TPSObj &parentObj, const TPSObj &obj, const QString &oldLine,
        const QString &shownName)
        = 0;
    virtual QString wait(const QString &oldLine) = 0;
    virtual QString fileStatement(FileMode mode, const QString &oldLine) = 0;
    virtual QString selectMacro(
        MacroSelectMode mode, const QString &oldLine, const QString &leaveOut)
        = 0;
    virtual QString eMail(const QString &oldLine) = 0;
    virtual QString editCondition(const QString &oldLine) = 0;
};
