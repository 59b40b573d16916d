/*
 * Keeps the user records and decides who may change them. The indexed property setters lead to the
 * typed ones, which check rights where a setting concerns security, refuse with a message, or
 * store the value and call Notify. Data taken over as it stands goes around these checks:
 * isReading while a record is read, CopyingHash while Assign runs, and TKCStoredUsersScope for
 * adding users. Level 0 is the highest right, and SetSecurityLevel and SetLogonRequired work
 * together to refuse changes that would require a logon with no such user left.
 */
#include "appframework/control/KCUser.h"

#include "appframework/control/KCConfigManager.h"
#include "browserservices/KCSecurityLevel.h"
#include "itemframework/text/KCResStrings.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/system/PasswordHash.h"

#include <algorithm>

namespace {

constexpr uint16_t rsOwnLevel = 65203;
constexpr uint16_t rsOnlyAdministrator = 65204;
constexpr uint16_t rsNoAdministrator = 65205;
constexpr const char* NeedsAdministrator =
    "You need administrator rights (0) to change this setting of another user.";
constexpr const char* CannotChangePassword = "You are not allowed to change your password.";

// A count, not a flag, so that scopes can nest: with two alive it is 2, and the end of the inner
// one leaves 1, still active.
int StoredUsersDepth = 0;

// The order matches TKCUser's pi constants, from piFirstName to piCanChangePassword; a property
// added or moved in one place must be in the other too.
constexpr TKCPropInfo UserProps[] = {
    {"FN", "First Name", ptString, psPlainText, 0},
    {"SL", "Security Level", ptNumber, psInt16, 0},
    {"SN", "Surname", ptString, psPlainText, 0},
    // Only ever a salted hash; searching it could tell nothing but would invite guessing.
    {"PW", "Password", ptString, psPassword, pfNotSearched},
    {"CP", "User Can Change Password", ptBoolean, psYesNo, 0},
};
constexpr TKCPropInfo UsersProps[] = {
    {"LR", "Logon Required", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* UsersChildren[] = {&TKCUser::ClassInfo};

TKCUser* AsUser(TKCItem* Item)
{
    return Item && Item->IsInstanceOf(&TKCUser::ClassInfo) ? static_cast<TKCUser*>(Item) : nullptr;
}

bool IsLoggedOnUser(const TKCUser* User)
{
    TKConfigManager* Base = TKConfigManager::AccessInstance(0);
    auto* M = dynamic_cast<TKCConfigManager*>(Base);
    return M && M->IsLoggedOn() && M->GetCurrentUser() == User;
}

// The logged-on user when somebody is logged on; null both when nobody is and when the code
// matches no user (LoggedOn tells which).
const TKCUser* LoggedOnUser(bool& LoggedOn)
{
    TKConfigManager* Base = TKConfigManager::AccessInstance(0);
    // Asked of the base class, so a logon is seen even under a manager of another class, whose
    // user cannot be looked up here.
    LoggedOn = Base && Base->GetCurrent() != -1;
    auto* M = dynamic_cast<TKCConfigManager*>(Base);
    return LoggedOn && M ? M->GetCurrentUser() : nullptr;
}

// Whether users may come into or leave a users container now.
bool MayAddOrRemoveUsers()
{
    return TKCStoredUsersScope::Active() || MayChangeSecuritySettings(nullptr, false);
}

} // namespace

const char* const NeedsAdministratorForUsers =
    "You need administrator rights (0) to add or remove users.";

TKCStoredUsersScope::TKCStoredUsersScope()
{
    ++StoredUsersDepth;
}

TKCStoredUsersScope::~TKCStoredUsersScope()
{
    --StoredUsersDepth;
}

bool TKCStoredUsersScope::Active()
{
    return StoredUsersDepth > 0;
}

KC_DEFINE_ITEM_CLASS(TKCUser, TKCItem,
                     {.ClassCode = 11, .DisplayName = "User", .Props = UserProps});
KC_DEFINE_ITEM_CLASS(
    TKCUsers, TKC,
    {.ClassCode = 12, .DisplayName = "Users", .Props = UsersProps, .ChildClasses = UsersChildren});

// TKCUser

TKCUsers* TKCUser::GetUsers() const
{
    TKC* O = GetOwner();
    return O && O->IsInstanceOf(&TKCUsers::ClassInfo) ? static_cast<TKCUsers*>(O) : nullptr;
}

void TKCUser::SetSecurityLevel(int32_t Level)
{
    if (Level == SecurityLevel)
        return;
    if (!(State & isReading)) {
        // Checked before the rights, so an administrator is refused a change of its own level too.
        if (IsLoggedOnUser(this)) {
            ShowMessage(LoadResString(rsOwnLevel));
            return;
        }
        if (!MayChangeSecuritySettings(this, false)) {
            ShowMessage(NeedsAdministrator);
            return;
        }
        // With one administrator and a logon required the count is 1, so this user must stay at 0;
        // with two administrators the count is 2 and one of them may be changed.
        if (SecurityLevel <= 0) {
            TKCUsers* Users = GetUsers();
            if (Users && Users->GetLogonRequired() && Users->CountAdministrators() <= 1) {
                ShowMessage(LoadResString(rsOnlyAdministrator));
                return;
            }
        }
    }
    int32_t Clamped = 0;
    ClampSecurityLevel(Clamped, Level);
    // Compared again after clamping: with a maximum of 4, a request for 9 on a user at 4 changes
    // nothing and sends no notification.
    if (Clamped == SecurityLevel)
        return;
    SecurityLevel = Clamped;
    Notify(this, cfValue);
}

void TKCUser::SetFirstName(const std::string& Text)
{
    if (Text == FirstName)
        return;
    FirstName = Text;
    Notify(this, cfValue);
}

void TKCUser::SetSurname(const std::string& Text)
{
    if (Text == Surname)
        return;
    Surname = Text;
    Notify(this, cfValue);
}

void TKCUser::SetPassword(const std::string& Text)
{
    if (!(State & isReading)) {
        if (!MayChangeSecuritySettings(this, true)) {
            ShowMessage(NeedsAdministrator);
            return;
        }
        // The first check lets the logged-on user through for its own password. This one then
        // stops it when CanChangePassword is off, unless it is an administrator.
        if (!CanChangePassword && !MayChangeSecuritySettings(this, false)) {
            ShowMessage(CannotChangePassword);
            return;
        }
    }
    // An empty text is kept as an empty hash, not hashed, since CheckPassword takes an empty hash
    // to mean no password.
    PasswordHash = Text.empty() ? std::string() : HashPassword(Text);
    Notify(this, cfValue);
}

void TKCUser::SetCanChangePassword(bool Value)
{
    if (Value == CanChangePassword)
        return;
    if (!(State & isReading) && !MayChangeSecuritySettings(this, false)) {
        ShowMessage(NeedsAdministrator);
        return;
    }
    CanChangePassword = Value;
    Notify(this, cfValue);
}

bool TKCUser::CheckPassword(const std::string& Password) const
{
    if (PasswordHash.empty())
        return Password.empty();
    return VerifyPassword(Password, PasswordHash);
}

long double TKCUser::GetNumber(int32_t Index)
{
    return Index == piSecurityLevel ? SecurityLevel : TKCItem::GetNumber(Index);
}

void TKCUser::SetNumber(int32_t Index, long double Value)
{
    if (Index != piSecurityLevel)
        return TKCItem::SetNumber(Index, Value);
    SetSecurityLevel(RoundSecurityLevel(Value));
}

std::string TKCUser::GetText(int32_t Index)
{
    switch (Index) {
    case piFirstName:
        return FirstName;
    case piSurname:
        return Surname;
    case piPassword:
        // Gives the hash, in the form that SetText takes back while reading or copying.
        return PasswordHash;
    default:
        return TKCItem::GetText(Index);
    }
}

void TKCUser::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piFirstName:
        return SetFirstName(S);
    case piSurname:
        return SetSurname(S);
    case piPassword:
        if ((State & isReading) || CopyingHash) {
            // A stored hash: hashing it again would lock the user out.
            if (S != PasswordHash) {
                PasswordHash = S;
                Notify(this, cfValue);
            }
            return;
        }
        return SetPassword(S);
    default:
        return TKCItem::SetText(Index, S);
    }
}

bool TKCUser::GetBool(int32_t Index)
{
    return Index == piCanChangePassword ? CanChangePassword : TKCItem::GetBool(Index);
}

void TKCUser::SetBool(int32_t Index, bool Value)
{
    if (Index != piCanChangePassword)
        return TKCItem::SetBool(Index, Value);
    SetCanChangePassword(Value);
}

void TKCUser::Assign(TKCItem* Source, void* A, int32_t Mode)
{
    // Copying a user is no change of its password: the hash travels as it is, and copying
    // another user's hash needs the same right as setting it.
    if (AsUser(Source) && !MayChangeSecuritySettings(this, false)) {
        // OwnAllowed is false in this check, so a logged-on user without administrator rights
        // cannot copy another user onto its own record either.
        ShowMessage(NeedsAdministrator);
        return;
    }
    // The flag makes SetText store the copied text as a hash. It must be cleared on the throwing
    // path too, or the next typed password would be stored unhashed.
    CopyingHash = true;
    try {
        TKCItem::Assign(Source, A, Mode);
    } catch (...) {
        CopyingHash = false;
        throw;
    }
    CopyingHash = false;
}

// TKCUsers

TKCItem* TKCUsers::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    if (!MayAddOrRemoveUsers()) {
        ShowMessage(NeedsAdministratorForUsers);
        return nullptr;
    }
    TKCItem* Child = TKC::CreateChild(ClassCode, Position, NewCode);
    bool LoggedOn = false;
    // A larger number means fewer rights, so the maximum is the weaker of the two levels; a
    // creator at 0 leaves a new user's level as it is. Creator is null when nobody is logged on,
    // and then the level is not touched.
    if (TKCUser* New = AsUser(Child); New && !TKCStoredUsersScope::Active())
        if (const TKCUser* Creator = LoggedOnUser(LoggedOn))
            // Set directly: the creator may not change levels by the rules of SetSecurityLevel.
            New->SecurityLevel = std::max(New->SecurityLevel, Creator->GetSecurityLevel());
    return Child;
}

int32_t TKCUsers::InsertChild(TKCItem* Item, int32_t Index, bool SetOwner)
{
    // Only users are checked here; other items go straight to the base class. The -1 tells the
    // caller that nothing was inserted.
    if (AsUser(Item) && !MayAddOrRemoveUsers()) {
        ShowMessage(NeedsAdministratorForUsers);
        return -1;
    }
    return TKC::InsertChild(Item, Index, SetOwner);
}

// Looks at direct children only, and a level below 0 would count as well.
int32_t TKCUsers::CountAdministrators() const
{
    int32_t N = 0;
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCUser* U = AsUser(GetItem(I)); U && U->GetSecurityLevel() <= 0)
            ++N;
    return N;
}

void TKCUsers::SetLogonRequired(bool Value)
{
    if (Value == LogonRequired)
        return;
    const bool Reading = State & isReading;
    if (!Reading && !MayChangeSecuritySettings(nullptr, false)) {
        ShowMessage(NeedsAdministrator);
        return;
    }
    // With a logon required and no user of level 0, no logged-on user could change these settings
    // again. While reading, the stored value is still taken, without a message or Notify;
    // otherwise the switch stays off.
    if (Value && CountAdministrators() == 0) {
        if (Reading)
            LogonRequired = true;
        else
            ShowMessage(LoadResString(rsNoAdministrator));
        return;
    }
    LogonRequired = Value;
    Notify(this, cfValue);
}

bool TKCUsers::GetBool(int32_t Index)
{
    return Index == piLogonRequired ? LogonRequired : TKC::GetBool(Index);
}

void TKCUsers::SetBool(int32_t Index, bool Value)
{
    if (Index != piLogonRequired)
        return TKC::SetBool(Index, Value);
    SetLogonRequired(Value);
}

TKCUsers* FindUsers(TKC* Root)
{
    if (!Root)
        return nullptr;
    for (int32_t I = 0; I < Root->GetCount(); ++I)
        if (TKCItem* C = Root->GetItem(I); C->IsInstanceOf(&TKCUsers::ClassInfo))
            return static_cast<TKCUsers*>(C);
    return nullptr;
}
