#pragma once

// The framework's template application: the standard frame with its menus, a tool bar built
// from a custom tool-bar definition, the status bar and its settings kept in the registry.

#include "appframework/mainwindow/KAppMainForm.h"

#include <memory>

class TKCTContainers;

class TKTemplateMainForm : public TKAppMainForm {
public:
    TKTemplateMainForm(const std::string& AppName, const std::string& Version,
                       QWidget* Owner = nullptr);
    ~TKTemplateMainForm() override;

    TKAppControlFactory GetAppControlClass() override;
    TKAppMainOptions GetFormOptions() override
    {
        return TKAppMainForm::GetFormOptions() | moRecentFiles;
    }
    void RegisterStandardActions() override;
    void FinishUserInterface() override;
    TKCTContainers* Toolbars() const { return FToolbars.get(); }

private:
    std::string FAppName, FVersion;
    std::unique_ptr<TKCTContainers> FToolbars;
};
