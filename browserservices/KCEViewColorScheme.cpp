/*
 * Recolours data views from one scheme the user chooses. The tool handlers differ only in how they
 * gather views from the clicked items: directly, from lists, or from the lists of a set. They all
 * pass the result to ChooseViewColorScheme, which asks once and applies the answer to every view
 * gathered.
 */
#include "browserservices/KCEViewColorScheme.h"

#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/ViewBlob.h"

// While this is null, the tools do nothing.
TKCEViewColorSchemeChooser ViewColorSchemeChooser = nullptr;

void ApplyViewColorScheme(TKCEView* View, const TKCEViewColorScheme& Scheme)
{
    if (!View)
        return;
    int32_t size = 0;
    uint8_t* blob = View->GetData(size);
    if (!blob || size <= 0)
        return;
    // The blob is edited in place, so the view is notified here, and only when the call reports
    // true.
    if (ApplyViewColorScheme(blob, size_t(size), Scheme.Gradient, Scheme.VisibleOnly,
                             Scheme.TargetOnly, Scheme.SetLineColor, Scheme.Color1, Scheme.Color2,
                             Scheme.LineColor, Scheme.TargetColor))
        View->Notify(View, cfValue);
}

void ChooseViewColorScheme(const std::vector<TKCEView*>& Views)
{
    // Checked before asking, so the user is not prompted when no view would be affected.
    if (Views.empty() || !ViewColorSchemeChooser)
        return;
    TKCEViewColorScheme scheme;
    if (!ViewColorSchemeChooser(scheme))
        return;
    for (TKCEView* view : Views)
        ApplyViewColorScheme(view, scheme);
}

namespace {

// Appends without clearing, so views of several lists can be gathered into one vector; only direct
// children count.
void AddViewsOf(TKC* List, std::vector<TKCEView*>& Views)
{
    for (int32_t i = 0; i < List->GetCount(); ++i)
        if (auto* view = dynamic_cast<TKCEView*>(List->GetItem(i)))
            Views.push_back(view);
}

} // namespace

void ViewColorSchemeToolClick(void*, const TKCItemList& Items)
{
    std::vector<TKCEView*> views;
    for (TKCItem* item : Items)
        if (auto* view = dynamic_cast<TKCEView*>(item))
            views.push_back(view);
    ChooseViewColorScheme(views);
}

void ViewsColorSchemeToolClick(void*, const TKCItemList& Items)
{
    std::vector<TKCEView*> views;
    for (TKCItem* item : Items)
        if (auto* list = dynamic_cast<TKCEViews*>(item))
            AddViewsOf(list, views);
    ChooseViewColorScheme(views);
}

// Two lists of three views each give six views but one prompt.
void ViewSetColorSchemeToolClick(void*, const TKCItemList& Items)
{
    std::vector<TKCEView*> views;
    for (TKCItem* item : Items)
        if (auto* set = dynamic_cast<TKCEViewSet*>(item))
            for (int32_t i = 0; i < set->GetCount(); ++i)
                if (auto* list = dynamic_cast<TKCEViews*>(set->GetItem(i)))
                    AddViewsOf(list, views);
    ChooseViewColorScheme(views);
}
