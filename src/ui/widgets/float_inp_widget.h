#pragma once
// The number field: keeps its text a number in the program's locale while the user types.

#include <QLineEdit>

class TFloatInp : public QLineEdit
{
    Q_OBJECT

public:
    explicit TFloatInp(QWidget *parent = nullptr);

private:
    void checkChange(const QString &text);

    bool m_checking = false;
};
