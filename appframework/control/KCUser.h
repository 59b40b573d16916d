#pragma once

// The persons who may use the data: one user item per person, with a security level (0 is
// the administrator) and a password, in a users container that says whether a logon is
// required. The configuration manager looks the logged-on user up here.
//
// The password is never kept: the "PW" property holds a salted hash of it (PasswordHash.h), and
// a password typed at a logon is checked against that hash. Reading a record or copying a user
// takes the stored hash over as it is; only a new password is hashed.

#include "itemframework/items/KC.h"

#include <cstdint>
#include <string>

class TKCUsers;

class TKCUser : public TKCItem {
    KC_ITEM_CLASS(TKCUser)
    enum : int32_t {
        piFirstName = TKCItem::PropEnd,
        piSecurityLevel,
        piSurname,
        piPassword,
        piCanChangePassword,
        PropEnd
    };
    using TKCItem::TKCItem;

    // Refused with a message, and nothing changed, for the logged-on user's own level, for the
    // only administrator while a logon is required, and for anyone but an administrator while
    // somebody is logged on; skipped checks while a record is read. Clamped to the levels.
    virtual void SetSecurityLevel(int32_t Level);
    int32_t GetSecurityLevel() const { return SecurityLevel; }

    void SetFirstName(const std::string& Text);
    void SetSurname(const std::string& Text);
    // Stores a fresh salted hash of Text (an empty Text removes the password) and notifies.
    // While somebody is logged on only an administrator may set another user's password, and
    // the user's own only when the user may change it.
    void SetPassword(const std::string& Text);
    // While somebody is logged on only an administrator may change it.
    void SetCanChangePassword(bool Value);
    const std::string& GetFirstName() const { return FirstName; }
    const std::string& GetSurname() const { return Surname; }
    bool GetCanChangePassword() const { return CanChangePassword; }
    // The stored salted hash; empty when the user has no password.
    const std::string& GetPasswordHash() const { return PasswordHash; }
    // Whether Password is the user's password (an empty one for a user without a password).
    bool CheckPassword(const std::string& Password) const;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    // The password property takes a stored hash as it is while a record is read or a user is
    // copied; otherwise it is a new password.
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    void Assign(TKCItem* Source, void* A, int32_t Mode) override;

private:
    friend class TKCUsers;
    TKCUsers* GetUsers() const;

    std::string FirstName;
    int32_t SecurityLevel = 0;
    std::string PasswordHash;
    std::string Surname;
    bool CanChangePassword = true;
    // Set while Assign copies another user, so its hash is taken over unchanged.
    bool CopyingHash = false;
};

class TKCUsers : public TKC {
    KC_ITEM_CLASS(TKCUsers)
    enum : int32_t { piLogonRequired = TKC::PropEnd, PropEnd };
    using TKC::TKC;

    // While somebody is logged on only an administrator adds users, in any way (new, pasted,
    // imported): anyone else gets a message and no user. A new user never starts with more
    // rights than the logged-on user has. With nobody logged on, and while a document loads
    // from its file (TKCStoredUsersScope), users come in as they are.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;
    int32_t InsertChild(TKCItem* Item, int32_t Index, bool SetOwner) override;

    // Switching the requirement on needs a user of level 0 (a stored container loads as it
    // was saved); while somebody is logged on only an administrator may switch it.
    virtual void SetLogonRequired(bool Value);
    bool GetLogonRequired() const { return LogonRequired; }
    // The users of level 0.
    int32_t CountAdministrators() const;

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

private:
    bool LogonRequired = false;
};

// While one lives, the users a document holds come in as the file holds them, whoever is
// logged on: what an administrator saved is loaded again, not added by the user.
class TKCStoredUsersScope {
public:
    TKCStoredUsersScope();
    ~TKCStoredUsersScope();
    TKCStoredUsersScope(const TKCStoredUsersScope&) = delete;
    TKCStoredUsersScope& operator=(const TKCStoredUsersScope&) = delete;
    static bool Active();
};

// The message a user who may not add or remove users gets.
extern const char* const NeedsAdministratorForUsers;

// The first direct child of Root that is a users container; null when none.
TKCUsers* FindUsers(TKC* Root);
