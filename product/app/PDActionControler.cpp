#include "product/app/PDActionControler.h"

void TPDActionControler::CreateCommands()
{
    ++FCreateCount;
}
