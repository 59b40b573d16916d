/*
 * Implements the list as one vector of text and object pairs, so an entry's string and pointer
 * move together. Mutators change the vector first and then call Changed, which fires OnChange at
 * once or, inside a BeginUpdate bracket, leaves a flag for EndUpdate. The object pointers are
 * borrowed: removing or clearing entries frees nothing they point to.
 */
#include "platform/core/StringList.h"

#include <stdexcept>

namespace {

char Lower(char C)
{
    // Bytes outside A to Z pass unchanged, so multi-byte UTF-8 letters match only when identical.
    return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
}

bool SameTextAscii(const std::string& A, const std::string& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (Lower(A[I]) != Lower(B[I]))
            return false;
    return true;
}

} // namespace

// The copy starts with no OnChange handler and no open update bracket, whatever the source has.
TStringList::TStringList(const TStringList& Other) : CaseSensitive(Other.CaseSensitive)
{
    FItems = Other.FItems;
}

TStringList& TStringList::operator=(const TStringList& Other)
{
    if (this != &Other) {
        // Set before Assign, whose OnChange handler may already search the list.
        CaseSensitive = Other.CaseSensitive;
        Assign(Other);
    }
    return *this;
}

const std::string& TStringList::operator[](int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[size_t(Index)].S;
}

void* TStringList::Objects(int Index) const
{
    (void)(*this)[Index];
    return FItems[size_t(Index)].Object;
}

void TStringList::SetString(int Index, const std::string& S)
{
    (void)(*this)[Index];
    FItems[size_t(Index)].S = S;
    Changed();
}

void TStringList::SetObject(int Index, void* Object)
{
    (void)(*this)[Index];
    FItems[size_t(Index)].Object = Object;
    Changed();
}

int TStringList::AddObject(const std::string& S, void* Object)
{
    FItems.push_back({S, Object});
    Changed();
    return Count() - 1;
}

void TStringList::Insert(int Index, const std::string& S, void* Object)
{
    if (Index < 0)
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    // In a list of three, index 10 appends, so the entry lands at 3.
    if (Index >= Count())
        FItems.push_back({S, Object});
    else
        FItems.insert(FItems.begin() + Index, {S, Object});
    Changed();
}

void TStringList::Delete(int Index)
{
    (void)(*this)[Index];
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list is no change, so OnChange stays silent.
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

int TStringList::IndexOf(const std::string& S) const
{
    for (int I = 0; I < Count(); ++I) {
        const std::string& E = FItems[size_t(I)].S;
        if (CaseSensitive ? E == S : SameTextAscii(E, S))
            return I;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* Object) const
{
    for (int I = 0; I < Count(); ++I)
        if (FItems[size_t(I)].Object == Object)
            return I;
    return -1;
}

void TStringList::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && FChangedInUpdate) {
        // Reset before the call, so a bracket opened and closed inside the handler does not fire
        // OnChange again for the same change.
        FChangedInUpdate = false;
        if (OnChange)
            OnChange();
    }
}

void TStringList::Changed()
{
    if (FUpdateCount > 0)
        FChangedInUpdate = true;
    else if (OnChange)
        OnChange();
}

std::string TStringList::Text() const
{
    std::string R;
    for (const TEntry& E : FItems) {
        R += E.S;
        R += "\r\n";
    }
    return R;
}

void TStringList::SetText(const std::string& Text)
{
    // The bracket turns the Clear and every Add into one OnChange.
    BeginUpdate();
    Clear();
    size_t Start = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r' || Text[I] == '\n') {
            Add(Text.substr(Start, I - Start));
            if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
                ++I;
            Start = I + 1;
        }
    }
    // Only an unended last line is added here: "a\r\nb" gives a and b, while "a\r\n" gives just a,
    // so the output of Text() gains no extra empty entry when read back.
    if (Start < Text.size())
        Add(Text.substr(Start));
    EndUpdate();
}

void TStringList::Assign(const TStringList& Source)
{
    if (this == &Source)
        return;
    FItems = Source.FItems;
    Changed();
}

// Compares text exactly, whatever CaseSensitive says, and objects by address.
bool operator==(const TStringList& A, const TStringList& B)
{
    if (A.Count() != B.Count())
        return false;
    for (int I = 0; I < A.Count(); ++I)
        if (A.FItems[size_t(I)].S != B.FItems[size_t(I)].S ||
            A.FItems[size_t(I)].Object != B.FItems[size_t(I)].Object)
            return false;
    return true;
}
