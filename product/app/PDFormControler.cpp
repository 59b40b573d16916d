#include "product/app/PDFormControler.h"

#include "appframework/dialogs/KComboboxDlg.h"
#include "gps/PDGPSPropertiesForm.h"
#include "product/app/PDAppControl.h"
#include "product/forms/PDCompMapForm.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDGIPropForm.h"
#include "product/forms/PDGotoForm.h"
#include "product/forms/PDMapToolsForm.h"
#include "product/forms/PDSearchForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "product/search/PDPlaceSearch.h"
#include "routing/KRouteFindingWizardFm.h"

#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

TPDFormControler::TPDFormControler() = default;

TPDFormControler::~TPDFormControler()
{
    KForgetInstance<TPDFormControler>(this);
}

void TPDFormControler::SaveSettings(TRegistry& Registry)
{
    WriteSettings(Registry);
}

TPDUserObjPropForm* TPDFormControler::GetUserObjPropForm()
{
    if (!UserObjPropForm)
        UserObjPropForm = std::make_unique<TPDUserObjPropForm>(MainForm);
    return UserObjPropForm.get();
}

TPDGIPropForm* TPDFormControler::GetGIPropForm()
{
    if (!GIPropForm)
        GIPropForm = std::make_unique<TPDGIPropForm>(MainForm);
    return GIPropForm.get();
}

TPDDMOPropForm* TPDFormControler::GetDMOPropForm()
{
    if (!DMOPropForm)
        DMOPropForm = std::make_unique<TPDDMOPropForm>(MainForm);
    return DMOPropForm.get();
}

TPDCompMapForm* TPDFormControler::GetCompMapForm()
{
    if (!CompMapForm)
        CompMapForm = std::make_unique<TPDCompMapForm>(MainForm);
    return CompMapForm.get();
}

TPDGPSPropertiesForm* TPDFormControler::GetGPSPropertiesForm()
{
    if (!GPSPropertiesForm)
        GPSPropertiesForm = std::make_unique<TPDGPSPropertiesForm>(MainForm);
    return GPSPropertiesForm.get();
}

TKRouteFindingWizardForm* TPDFormControler::GetRouteWizard()
{
    if (!RouteWizard)
        RouteWizard = std::make_unique<TKRouteFindingWizardForm>(MainForm);
    return RouteWizard.get();
}

// Until the windows behind these commands are reached from here, they do nothing.
int32_t TPDFormControler::ShowOptions() { return 0; }
void TPDFormControler::ShowMapTools(QObject*) {}
void TPDFormControler::ShowGeneralTools(QObject*) {}
void TPDFormControler::ShowGeneralToolsPage(int32_t Page) { GenToolsPage = static_cast<uint8_t>(Page); }
void TPDFormControler::ToolWindowsExecute() {}
void TPDFormControler::ToolbarCaptionsExecute() {}
void TPDFormControler::LargeButtonsExecute() {}
void TPDFormControler::GoToExecute() {}
void TPDFormControler::SavePositionExecute() {}
void TPDFormControler::LoadSchemeExecute(QObject*) {}
void TPDFormControler::SaveSchemeExecute() {}
void TPDFormControler::AddExecute() {}
void TPDFormControler::View3DExecute() {}
void TPDFormControler::FindExecute() {}
void TPDFormControler::BuildMainToolbar() {}
void TPDFormControler::RefreshToolWindows() {}
void TPDFormControler::MapClicked(int32_t, int32_t) {}

void TPDFormControler::ToolbarExecute()
{
    QToolBar* bar = MainForm ? MainForm->findChild<QToolBar*>("ToolBar") : nullptr;
    if (bar)
        bar->setVisible(bar->isHidden());
}

void TPDFormControler::SetToolbarStyle(bool Visible, bool Captions, bool Large)
{
    LargeToolbar = Large;
    ToolbarCaptions = Captions;
    if (QToolBar* bar = MainForm ? MainForm->findChild<QToolBar*>("ToolBar") : nullptr)
        bar->setVisible(Visible);
}

bool TPDFormControler::IsToolbarVisible() const
{
    QToolBar* bar = MainForm ? MainForm->findChild<QToolBar*>("ToolBar") : nullptr;
    return bar && bar->isVisible();
}

void TPDFormControler::SetTransparency(int32_t Level)
{
    ToolFormTransparency = std::clamp(Level, 0, 255);
}

void TPDFormControler::SetTransparent(bool On)
{
    TransparentToolForms = On;
}

void TPDFormControler::SetBrowsePanSpeed(int32_t Speed)
{
    BrowsePanSpeed = Speed;
    if (MapToolsForm)
        MapToolsForm->SetBrowsePanSpeed(Speed);
}

void TPDFormControler::SetBrowseZoomSpeed(int32_t Speed)
{
    BrowseZoomSpeed = Speed;
    if (MapToolsForm)
        MapToolsForm->SetBrowseZoomSpeed(Speed);
}
