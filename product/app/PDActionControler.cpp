#include "product/app/PDActionControler.h"

#include <QMenu>

TPDActionControler::TPDActionControler() = default;
TPDActionControler::~TPDActionControler() = default;

void TPDActionControler::CreateCommands()
{
    ++FCreateCount;
}
