/*
 * Checks user items, their container and the rules that guard them: clamped levels, hashed
 * passwords, storage in records, and who may change, add or remove users. The tests build users
 * with AddUser, pick the acting one with LogOn or a bare SetCurrent code, and then compare the
 * item's state with the messages caught, since a refused change leaves the old value and reports
 * why. Tests that act as a restricted user add their users before logging on, because adding is
 * refused afterwards.
 */
#include "appframework/control/KCUser.h"

#include "tests/support/MessageCatcher.h"
#include "UserTestTree.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/text/KCResStrings.h"
#include "platform/system/PasswordHash.h"
#include "tests/support/RecordWriter.h"

#include <gtest/gtest.h>

namespace {

// Initialised with the file's other globals, so LoadResString has to work before a fixture's SetUp
// has run.
const std::string OwnLevel = LoadResString(65203);
const std::string OnlyAdministrator = LoadResString(65204);
const std::string NoAdministrator = LoadResString(65205);
// Spelled out rather than loaded, so a change of this wording makes the tests fail.
const std::string NeedsAdministrator =
    "You need administrator rights (0) to change this setting of another user.";

using UserItems = UserTree;

TEST_F(UserItems, ClassesAndDefaults)
{
    // These codes and the tags below also appear in the hand-written record of
    // StoredDataAlwaysLoads. Changing one means that records written earlier no longer match.
    EXPECT_EQ(TKCUser::ClassInfo.ClassCode(), 11);
    EXPECT_EQ(TKCUsers::ClassInfo.ClassCode(), 12);
    EXPECT_EQ(TKCUser::ClassInfo.PropCount(), 7);
    EXPECT_EQ(TKCUsers::ClassInfo.PropCount(), 4);
    EXPECT_EQ(TKCUsers::ClassInfo.GetPropTag(TKCUsers::piLogonRequired), "LR");
    // The position in this array is the property index, so a property inserted in the middle would
    // shift the tags after it.
    const char* Tags[] = {"U", "D", "FN", "SL", "SN", "PW", "CP"};
    for (int32_t I = 0; I < 7; ++I)
        EXPECT_EQ(TKCUser::ClassInfo.GetPropTag(I), Tags[I]);
    TKCPropSubType Sub = 0;
    EXPECT_EQ(TKCUser::ClassInfo.GetPropType(TKCUser::piPassword, Sub), ptString);
    EXPECT_EQ(Sub, psPassword);
    EXPECT_TRUE(TKCUser::ClassInfo.GetPropFlags(TKCUser::piPassword) & pfNotSearched);

    TKCUser* U = AddUser("Ann", 0);
    EXPECT_EQ(U->GetSecurityLevel(), 0);
    EXPECT_TRUE(U->GetBool(TKCUser::piCanChangePassword));
    EXPECT_EQ(U->GetText(TKCUser::piPassword), "");
    // Without a stored hash only the empty password is accepted.
    EXPECT_TRUE(U->CheckPassword(""));
    EXPECT_FALSE(U->CheckPassword("anything"));
    U->SetText(TKCUser::piFirstName, "Ann");
    U->SetText(TKCUser::piSurname, "Lee");
    EXPECT_EQ(U->GetText(TKCUser::piFirstName), "Ann");
    EXPECT_EQ(U->GetSurname(), "Lee");
    EXPECT_FALSE(Users->GetLogonRequired());
}

TEST_F(UserItems, LevelsAreClampedNotRefused)
{
    TKCUser* U = AddUser("Ann", 1);
    // Values outside 0 to 4 land on the nearer limit, 9 on 4 and -3 on 0, and 2.5 loses its
    // fraction. Unlike a refused change, this raises no message.
    struct {
        long double Set;
        int32_t Stored;
    } const Cases[] = {{9, 4}, {-3, 0}, {2, 2}, {2.5L, 2}};
    MessageCatcher Messages;
    for (const auto& C : Cases) {
        U->SetNumber(TKCUser::piSecurityLevel, C.Set);
        EXPECT_EQ(U->GetNumber(TKCUser::piSecurityLevel), C.Stored) << double(C.Set);
    }
    EXPECT_EQ(Messages.Count(), 0u);
}

TEST_F(UserItems, LogonNeedsAnAdministrator)
{
    TKCUser* A = AddUser("Ann", 1);
    AddUser("Bob", 2);
    MessageCatcher Messages;
    // The users have levels 1 and 2, so nobody holds level 0 and the requirement is refused. Once
    // Ann is at 0, the same request goes through.
    Users->SetBool(TKCUsers::piLogonRequired, true);
    EXPECT_FALSE(Users->GetLogonRequired());
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{NoAdministrator});

    A->SetSecurityLevel(0);
    Users->SetLogonRequired(true);
    EXPECT_TRUE(Users->GetLogonRequired());

    // Now the only administrator keeps the level; with a second one it may change.
    Messages.Clear();
    A->SetSecurityLevel(3);
    EXPECT_EQ(A->GetSecurityLevel(), 0);
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{OnlyAdministrator});
    // Cy is the second user at level 0, which leaves an administrator behind when Ann moves from 0
    // to 3.
    AddUser("Cy", 0);
    A->SetSecurityLevel(3);
    EXPECT_EQ(A->GetSecurityLevel(), 3);
    // Switching the requirement off is always allowed.
    Users->SetLogonRequired(false);
    EXPECT_FALSE(Users->GetLogonRequired());
    // The one message is the earlier refusal of level 3; neither the later level change nor
    // switching off adds another.
    EXPECT_EQ(Messages.Count(), 1u);
}

TEST_F(UserItems, LoggedOnUsersCannotChangeTheirOwnLevel)
{
    TKCUser* A = AddUser("Ann", 0);
    TKCUser* B = AddUser("Bob", 2);
    LogOn(A);
    MessageCatcher Messages;
    // No logon is required here, so the refusal comes from the rule about one's own level and not
    // from the one that keeps the last administrator. Being administrator does not help.
    A->SetSecurityLevel(1);
    EXPECT_EQ(A->GetSecurityLevel(), 0);
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>{OwnLevel});
    // The administrator may change everyone else's.
    B->SetSecurityLevel(3);
    EXPECT_EQ(B->GetSecurityLevel(), 3);
    EXPECT_EQ(Messages.Count(), 1u);
}

TEST_F(UserItems, OnlyAdministratorsChangeOtherUsersSecurity)
{
    TKCUser* A = AddUser("Ann", 0);
    TKCUser* Clerk = AddUser("Clerk", 2);
    TKCUser* Other = AddUser("Other", 3);
    LogOn(Clerk);
    MessageCatcher Messages;

    Other->SetSecurityLevel(0);
    Other->SetPassword("taken over");
    Other->SetCanChangePassword(false);
    A->SetSecurityLevel(4);
    // Ann is at level 0, so the container could accept the requirement. It is refused only because
    // a clerk asks.
    Users->SetLogonRequired(true);
    EXPECT_EQ(Other->GetSecurityLevel(), 3);
    EXPECT_EQ(Other->GetPasswordHash(), "");
    EXPECT_TRUE(Other->GetCanChangePassword());
    EXPECT_EQ(A->GetSecurityLevel(), 0);
    EXPECT_FALSE(Users->GetLogonRequired());
    // Five attempts, five equal messages: one for each setter call above.
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>(5, NeedsAdministrator));

    // A user may change the own password, unless the administrator forbade it.
    Clerk->SetPassword("mine");
    EXPECT_TRUE(Clerk->CheckPassword("mine"));
    // The flag is closed even to the user it belongs to, so the clerk's attempt changes nothing
    // and the administrator has to set it.
    Clerk->SetCanChangePassword(false);
    EXPECT_TRUE(Clerk->GetCanChangePassword());
    LogOn(A);
    Clerk->SetCanChangePassword(false);
    LogOn(Clerk);
    // Drops the messages gathered so far, including the one for the clerk's own attempt at the
    // flag, so that only the password refusal is compared.
    Messages.Clear();
    Clerk->SetPassword("again");
    EXPECT_TRUE(Clerk->CheckPassword("mine"));
    EXPECT_EQ(Messages.Texts(),
              std::vector<std::string>{"You are not allowed to change your password."});

    // A logged-on code that matches nobody has no rights at all.
    Manager->SetCurrent(987654, 0);
    Messages.Clear();
    // Had the unknown code counted as nobody logged on, this change would have been accepted.
    Other->SetSecurityLevel(1);
    EXPECT_EQ(Other->GetSecurityLevel(), 3);
    EXPECT_EQ(Messages.Count(), 1u);
}

TEST_F(UserItems, PasswordsAreSaltedHashes)
{
    TKCUser* A = AddUser("Ann", 0);
    TKCUser* B = AddUser("Bob", 1);
    A->SetPassword("kahawai 42");
    // Writing the property as text takes plain text, just like SetPassword, and reading it gives
    // the hash.
    B->SetText(TKCUser::piPassword, "kahawai 42");
    const std::string HashA = A->GetText(TKCUser::piPassword);
    const std::string HashB = B->GetPasswordHash();
    EXPECT_TRUE(IsPasswordHash(HashA));
    EXPECT_EQ(HashA.find("kahawai"), std::string::npos);
    // The same password gives two different hashes because each has its own salt, so equal hashes
    // cannot be used to compare passwords.
    EXPECT_NE(HashA, HashB);
    EXPECT_TRUE(A->CheckPassword("kahawai 42"));
    EXPECT_TRUE(B->CheckPassword("kahawai 42"));
    EXPECT_FALSE(A->CheckPassword("kahawai 43"));
    EXPECT_FALSE(A->CheckPassword(""));

    // Setting the same password again stores a new salt; both hashes accept it.
    A->SetPassword("kahawai 42");
    EXPECT_NE(A->GetPasswordHash(), HashA);
    EXPECT_TRUE(VerifyPassword("kahawai 42", HashA));
    EXPECT_TRUE(A->CheckPassword("kahawai 42"));
    // An empty password removes it.
    A->SetPassword("");
    // Removing stores an empty string and not the hash of an empty password.
    EXPECT_EQ(A->GetPasswordHash(), "");
    EXPECT_TRUE(A->CheckPassword(""));
}

TEST_F(UserItems, StoredAndCopiedHashesStayValid)
{
    TKCUser* A = AddUser("Ann", 0);
    A->SetPassword("snapper");
    TKCUser* B = AddUser("Bob", 2);
    B->SetPassword("snapper");
    B->SetCanChangePassword(false);
    // Accepted only because Ann already exists at level 0; moved above her creation, the call
    // would be refused.
    Users->SetLogonRequired(true);

    const TBytes Bytes = WriteItemRecord(*Users);
    auto Copy = NewItem<TKCUsers>(nullptr, 20, "Copy");
    ReadItemRecord(*Copy, Bytes);
    ASSERT_EQ(Copy->GetCount(), 2);
    auto* A2 = static_cast<TKCUser*>(Copy->GetItem(0));
    auto* B2 = static_cast<TKCUser*>(Copy->GetItem(1));
    EXPECT_TRUE(Copy->GetLogonRequired());
    // The reader must store the hash as it stands. If it passed through SetPassword, it would be
    // hashed a second time and "snapper" would no longer match.
    EXPECT_EQ(A2->GetPasswordHash(), A->GetPasswordHash());
    EXPECT_TRUE(A2->CheckPassword("snapper"));
    EXPECT_TRUE(B2->CheckPassword("snapper"));
    EXPECT_EQ(B2->GetSecurityLevel(), 2);
    EXPECT_FALSE(B2->GetCanChangePassword());

    // Copying the properties of a user takes its hash over unchanged.
    auto Clone = NewItem<TKCUser>(nullptr, 30, "Clone");
    Clone->Assign(B, nullptr, 0);
    EXPECT_EQ(Clone->GetPasswordHash(), B->GetPasswordHash());
    EXPECT_TRUE(Clone->CheckPassword("snapper"));
    EXPECT_EQ(Clone->GetSecurityLevel(), 2);
}

TEST_F(UserItems, StoredDataAlwaysLoads)
{
    // A container that requires a logon but holds no administrator, and a user whose level
    // is out of range and whose hash is damaged.
    const TBytes Bytes = TRecordWriter(12, true)
                             .Int32("U", 40)
                             .String("D", "Users")
                             .Bool("LR", true)
                             .Child(TRecordWriter(11, false)
                                        .Int32("U", 41)
                                        .String("D", "Ann")
                                        .Entry("SL", ptNumber, psInt16, LE16(9))
                                        .String("PW", "pbkdf2-sha256$60000$AAAA$BBBB", psPassword))
                             .Bytes();
    // Loading has to accept what the setters refuse: the logon requirement without an
    // administrator is turned down in LogonNeedsAnAdministrator, but here it must survive, and
    // without a message.
    auto Read = NewItem<TKCUsers>(nullptr, 1, "Read");
    MessageCatcher Messages;
    ReadItemRecord(*Read, Bytes);
    EXPECT_TRUE(Read->GetLogonRequired());
    ASSERT_EQ(Read->GetCount(), 1);
    auto* Ann = static_cast<TKCUser*>(Read->GetItem(0));
    // The stored 9 is clamped to 4, the level with the fewest rights.
    EXPECT_EQ(Ann->GetSecurityLevel(), 4);
    // A damaged hash is kept as it was and lets no password through.
    EXPECT_EQ(Ann->GetPasswordHash(), "pbkdf2-sha256$60000$AAAA$BBBB");
    // A hash that cannot be used differs from no hash at all, where the empty password would be
    // accepted.
    EXPECT_FALSE(Ann->CheckPassword(""));
    EXPECT_EQ(Messages.Count(), 0u);
}

TEST_F(UserItems, FindUsersLooksAtTheDirectChildrenOnly)
{
    EXPECT_EQ(FindUsers(Root.get()), Users);
    EXPECT_EQ(FindUsers(nullptr), nullptr);
    auto Outer = NewItem<TKC>(nullptr, 70, "Outer");
    auto Inner = NewItem<TKC>(Outer.get(), 71, "Inner");
    // Calling release hands the item over to its new parent, so Outer alone frees the whole chain
    // at the end.
    auto* Deep = NewItem<TKCUsers>(Inner.get(), 72, "Deep").release();
    Inner->InsertChild(Deep, -1, true);
    Outer->InsertChild(Inner.release(), -1, true);
    // Deep is a grandchild of Outer, and the search stops at Inner without looking inside it.
    EXPECT_EQ(FindUsers(Outer.get()), nullptr);
}

TEST_F(UserItems, WhileSomebodyIsLoggedOnOnlyAnAdministratorAddsOrRemovesUsers)
{
    TKCUser* Admin = AddUser("Ann", 0);
    TKCUser* Clerk = AddUser("Clerk", 2);
    TKCUser* Temp = AddUser("Temp", 3);
    LogOn(Clerk);
    MessageCatcher Messages;
    // The attack: a restricted user adds a user (who starts at level 0 with no password), logs
    // on as it and raises anyone's level. No user comes in, by any way.
    EXPECT_FALSE(Manager->CanAddTo(Users));
    EXPECT_EQ(Users->AddChildByIndex(0), nullptr);
    EXPECT_EQ(Users->CreateChild(TKCUser::ClassInfo.ClassCode(), -1, true), nullptr);
    TKCCopyManager* Copies = TKCCopyManager::Instance();
    // Copying an administrator is not refused to the clerk; the paste that follows is. The copy
    // stays in the manager and is pasted again further down.
    Copies->Copy({Admin}, TKCCopyManager::cmPlain);
    Copies->Paste({Users}, TKCCopyManager::pmAsChildren);
    auto Loose = NewItem<TKCUser>(nullptr, 4242, "Loose");
    // Returning -1 means the container did not take the item, so Loose keeps ownership and is
    // passed with get, not release.
    EXPECT_EQ(Users->InsertChild(Loose.get(), -1, false), -1);
    EXPECT_EQ(Users->GetCount(), 3);
    // Four messages for the four ways tried: by index, by class code, by paste and by direct
    // insertion. CanAddTo only answers the question and reports nothing.
    EXPECT_EQ(Messages.Texts(), std::vector<std::string>(4, NeedsAdministratorForUsers));
    // Nor does anyone leave.
    EXPECT_FALSE(Manager->CanDeleteItem(Admin));
    EXPECT_FALSE(Manager->CanDeleteItem(Temp));

    // A logged-on code that matches no user has no such right either.
    Manager->SetCurrent(987654, 0);
    EXPECT_FALSE(Manager->CanAddTo(Users));
    EXPECT_EQ(Users->AddChildByIndex(0), nullptr);

    // An administrator adds and removes users; a new one starts at the creator's level.
    LogOn(Admin);
    EXPECT_TRUE(Manager->CanAddTo(Users));
    TKCUser* New = static_cast<TKCUser*>(Users->AddChildByIndex(0));
    ASSERT_NE(New, nullptr);
    EXPECT_EQ(New->GetSecurityLevel(), 0);
    EXPECT_TRUE(Manager->CanDeleteItem(Clerk));
    Copies->Paste({Users}, TKCCopyManager::pmAsChildren);
    // Three users at the start, one added by index and one pasted make 5. The pasted one is last,
    // at index 4, and keeps level 0 from Ann.
    EXPECT_EQ(Users->GetCount(), 5);
    EXPECT_EQ(static_cast<TKCUser*>(Users->GetItem(4))->GetSecurityLevel(), 0);
    // The copy manager is shared by the whole process, so it is released here to keep the copied
    // user out of later tests.
    TKCCopyManager::ReleaseInstance();

    // With nobody logged on the first administrator can still be made.
    LogOn(nullptr);
    EXPECT_NE(AddUser("First", 0), nullptr);
}

TEST_F(UserItems, AStoredDocumentLoadsItsUsersWhoeverIsLoggedOn)
{
    TKCUser* Admin = AddUser("Ann", 0);
    TKCUser* Clerk = AddUser("Clerk", 2);
    const TBytes Bytes = WriteItemRecord(*Users);
    LogOn(Clerk);
    MessageCatcher Messages;
    auto Read = NewItem<TKCUsers>(nullptr, 1, "Read");
    {
        // The clerk could not add users to a container directly, yet reading has to create them.
        // This scope marks them as stored data, and the braces end it right after the read so that
        // the usual rule applies again.
        TKCStoredUsersScope Stored;
        ReadItemRecord(*Read, Bytes);
    }
    ASSERT_EQ(Read->GetCount(), 2);
    // Ann arrives with level 0 although a level 2 user is logged on, so the reader's own level
    // does not alter stored ones.
    EXPECT_EQ(static_cast<TKCUser*>(Read->GetItem(0))->GetSecurityLevel(), 0);
    EXPECT_EQ(Messages.Count(), 0u);
    (void)Admin;
}

} // namespace
