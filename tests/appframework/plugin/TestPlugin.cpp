// A plug-in library for the host's tests, written against the plain C interface only.
//
// Tool 7 ("Count Edited") adds one to the "CNT" property of every edited item, sets its "NOTE"
// to "seen" and answers how many it handled (-1 when the host refused a value, or a tag no
// property has).
// Tool 8 answers the number of "Plugin Note" children of the "plugin doc" document, and -1 when
// their "CNT" values cannot be read through GetChild. Tool 9 raises, to show the host holds.

#include "appframework/plugins/KSPluginApi.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

KSPluginHost* Host = nullptr;
int References = 0;

void AddRef(KSPlugin*)
{
    ++References;
}
void Release(KSPlugin*)
{
    --References;
}

int32_t GetName(KSPlugin*, char* Buf, int32_t Size)
{
    std::snprintf(Buf, size_t(Size), "%s", "Test Plug-in");
    return int32_t(std::strlen("Test Plug-in"));
}

KSValue Number(double N)
{
    return KSValue{KS_VT_NUMBER, N, nullptr};
}
KSValue Text(const char* S)
{
    return KSValue{KS_VT_TEXT, 0, S};
}

int32_t CountEdited()
{
    int32_t Handled = 0;
    KSDataObject* Item = Host->Vtbl->GetFirstEditedObject(Host);
    while (Item) {
        KSValue Count{};
        char Buf[64];
        Item->Vtbl->GetPropertyValueByTag(Item, "CNT", &Count, Buf, sizeof Buf);
        KSValue NewCount = Number(Count.Number + 1);
        KSValue Seen = Text("seen");
        if (!Item->Vtbl->SetPropertyValueByTag(Item, "CNT", &NewCount) ||
            !Item->Vtbl->SetPropertyValueByTag(Item, "NOTE", &Seen))
            Handled = -1000;
        if (!Item->Vtbl->SetPropertyValueByTag(Item, "NO SUCH TAG", &Seen))
            Handled = -1000;
        ++Handled;
        KSDataObject* Next = Host->Vtbl->GetNextEditedObject(Host, Item);
        Item->Vtbl->Release(Item);
        Item = Next;
    }
    return Handled < 0 ? -1 : Handled;
}

int32_t CountNotes()
{
    KSValue Key = Text("plugin doc");
    KSDataObject* Doc = Host->Vtbl->FindDataObject(Host, &Key);
    if (!Doc)
        return -2;
    KSValue NoteClass = Text("Plugin Note");
    int32_t Count = Doc->Vtbl->GetChildCount(Doc, &NoteClass);
    for (int32_t I = 0; I < Count; ++I) {
        KSDataObject* Child = Doc->Vtbl->GetChild(Doc, &NoteClass, I);
        KSValue Value{};
        if (!Child || (Child->Vtbl->GetPropertyValueByTag(Child, "CNT", &Value, nullptr, 0),
                       Value.Type != KS_VT_NUMBER))
            Count = -1;
        if (Child)
            Child->Vtbl->Release(Child);
    }
    Doc->Vtbl->Release(Doc);
    return Count;
}

int32_t ExecuteTool(KSPlugin*, int32_t ToolId)
{
    switch (ToolId) {
    case 7:
        return CountEdited();
    case 8:
        return CountNotes();
    case 9:
        throw std::runtime_error("tool 9 always fails");
    default:
        return 0;
    }
}

void Reserved(KSPlugin*) {}

const KSPluginVtbl PluginVtbl = {KS_IID_PLUGIN, AddRef, Release, GetName, ExecuteTool, Reserved};
KSPlugin Plugin = {&PluginVtbl, nullptr};

} // namespace

extern "C" {

KS_PLUGIN_EXPORT int32_t KSPluginAppProc(char* Buf, int32_t Size)
{
    std::snprintf(Buf, size_t(Size), "%s", "Padrel");
    return 6;
}

KS_PLUGIN_EXPORT double KSPluginVersionProc(void)
{
    return 1.0;
}

KS_PLUGIN_EXPORT void KSPluginEntryProc(KSPluginHost* NewHost)
{
    Host = NewHost;
    KSValue NoteClass = Text("plugin note");
    KSValue NoteCode = Number(4511);
    // The second registration of a tool id replaces the first.
    Host->Vtbl->RegisterTool(Host, &Plugin, &NoteCode, 7, "First Caption", "", 0, "");
    Host->Vtbl->RegisterTool(Host, &Plugin, &NoteClass, 7, "Count Edited",
                             "Counts the edited items", 1, "Plug-ins");
    KSValue DocClass = Text("Plugin Doc");
    Host->Vtbl->RegisterTool(Host, &Plugin, &DocClass, 8, "Count Notes", "", 0, "");
    Host->Vtbl->RegisterTool(Host, &Plugin, &DocClass, 9, "Fail", "", 0, "");
    KSValue Far = Number(70000);
    Host->Vtbl->RegisterCallBack(Host, &Plugin, &Far, 3, 2, 70000);
    Host->Vtbl->RegisterCallBack(Host, &Plugin, &Far, 3, 2, 70000);
    Host->Vtbl->LogEvent(Host, "Test plug-in entered", KS_LOG_INFO);
}

KS_PLUGIN_EXPORT void KSPluginExitProc(void)
{
    char Line[64];
    std::snprintf(Line, sizeof Line, "Test plug-in left with %d references", References);
    Host->Vtbl->LogEvent(Host, Line, KS_LOG_INFO);
    Host = nullptr;
}
}
