#pragma once

// The ordered list of strings with an object per entry that the item code hands around: choice
// lists, property names, class lists, text properties. Nothing here depends on Qt.

#include <functional>
#include <string>
#include <vector>

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList& Other);
    TStringList& operator=(const TStringList& Other);

    int Count() const { return int(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // The index must be valid (0 to Count() - 1); std::out_of_range otherwise.
    const std::string& operator[](int Index) const;
    const std::string& Strings(int Index) const { return (*this)[Index]; }
    void* Objects(int Index) const;
    template <class T> T* ObjectAs(int Index) const { return static_cast<T*>(Objects(Index)); }
    void SetString(int Index, const std::string& S);
    void SetObject(int Index, void* Object);

    int Add(const std::string& S) { return AddObject(S, nullptr); }
    int AddObject(const std::string& S, void* Object);
    // Appends when Index is not below Count().
    void Insert(int Index, const std::string& S, void* Object = nullptr);
    void Delete(int Index);
    void Clear();

    // Case-insensitive (ASCII) unless CaseSensitive is set; -1 when absent.
    int IndexOf(const std::string& S) const;
    int IndexOfObject(const void* Object) const;
    bool CaseSensitive = false;

    // Changes inside a bracket fire OnChange once, when the outermost bracket closes.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    std::function<void()> OnChange;

    // The lines joined with CR LF, each line ended by one; SetText splits at CR, LF or CR LF.
    std::string Text() const;
    void SetText(const std::string& Text);

    // Copies strings and objects (not the event).
    void Assign(const TStringList& Source);
    friend bool operator==(const TStringList& A, const TStringList& B);

private:
    struct TEntry {
        std::string S;
        void* Object = nullptr;
    };
    void Changed();

    std::vector<TEntry> FItems;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};
