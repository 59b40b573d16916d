#include "product/app/PDFormControler.h"

#include <QMainWindow>
#include <QToolBar>

TPDFormControler::~TPDFormControler()
{
    KForgetInstance<TPDFormControler>(this);
}

void TPDFormControler::ToolbarExecute()
{
    QToolBar* bar = MainForm ? MainForm->findChild<QToolBar*>("ToolBar") : nullptr;
    if (bar)
        bar->setVisible(bar->isHidden());
}
