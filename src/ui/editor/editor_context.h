#pragma once
// What every editing dialog of object programs needs from its caller: the project it reads
// names and kinds from, the prompter its messages go through and the window it belongs to.
// The project is only read; changes go back to the caller as text.

class Project;
class Prompter;
class QWidget;

struct EditorContext
{
    const Project &project;
    Prompter &prompter;
    QWidget *parent = nullptr;
};
