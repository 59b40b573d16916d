/*
 * Runs the built program in a throwaway copy of its folder with a home of its own, and drives it
 * from outside as a person at the screen would. Window facts are read from X properties, input
 * goes in through XTEST, and requests to the window manager are client messages. A JWindow is a
 * snapshot, so callers take a fresh one by its id after anything that may move the window. Waiting
 * is done by polling in WaitUntil, which also lets Qt handle the events that carry the program's
 * output and exit. Start needs an open display and no program running; the destructor ends the
 * program before it removes the folder.
 */
#include "tests/journeys/Journey.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

// Xlib last: its macros (None, Bool, Status, KeyPress...) would break the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#ifndef PADREL_PROGRAM_DIR
#error "PADREL_PROGRAM_DIR names the built program folder"
#endif

namespace fs = std::filesystem;

namespace {

// What a program folder holds of the build: the program and its compiled sample data.
const char* const ProgramFiles[] = {"padrel",    "Padrel.cme", "Padrel.ml",     "Padrel.SCH",
                                    "Padrel.imi", "Padrel.pd",  "ATTRIBUTION.md"};
// Matched against the start of a file name in the top folder, whatever follows the dot.
const char* const ProgramFilePrefixes[] = {"NZNames.", "NZRoadNames."};
const char* const ProgramFolders[] = {"AutoRoute", "GeoImages", "CME", "DCDB", "Schemes"};

std::string BuildFolder() { return PADREL_PROGRAM_DIR; }

// Hard-links a file where the file system allows it (the 100 MB binary), copies it otherwise.
bool LinkOrCopy(const fs::path& From, const fs::path& To)
{
    // A link fails across file systems and also when To exists; the copy then overwrites To. The
    // link's error is dropped, as the copy sets ec afresh.
    std::error_code ec;
    fs::create_hard_link(From, To, ec);
    if (!ec)
        return true;
    return fs::copy_file(From, To, fs::copy_options::overwrite_existing, ec);
}

// Data files are copied: the program replaces what it saves, but a copy keeps the build's
// data safe from any write in place.
bool CopyProgramFolder(const fs::path& From, const fs::path& To)
{
    // Files and folders the build does not hold are skipped and do not make the result false; a
    // copy that fails does.
    std::error_code ec;
    fs::create_directories(To, ec);
    bool ok = !ec;
    for (const char* name : ProgramFiles) {
        if (!fs::exists(From / name))
            continue;
        // The copy stands left of && ok, so it still runs after an earlier failure. With ok first,
        // one failed file would keep the later ones from being copied.
        ok = (std::string(name) == "padrel"
                  ? LinkOrCopy(From / name, To / name)
                  : fs::copy_file(From / name, To / name, fs::copy_options::overwrite_existing, ec)) &&
             ok;
    }
    // With ec given, a folder that cannot be opened yields an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(From, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file())
            continue;
        for (const char* prefix : ProgramFilePrefixes)
            if (name.rfind(prefix, 0) == 0)
                ok = fs::copy_file(entry.path(), To / name, fs::copy_options::overwrite_existing,
                                   ec) &&
                     ok;
    }
    for (const char* folder : ProgramFolders) {
        if (!fs::is_directory(From / folder))
            continue;
        fs::copy(From / folder, To / folder, fs::copy_options::recursive, ec);
        ok = !ec && ok;
    }
    return ok;
}

// The keysym of a Unicode character as X names it.
KeySym CharKeysym(char32_t C)
{
    // Control characters become the keys that produce them, so a line break in typed text presses
    // Return.
    if (C == U'\n' || C == U'\r')
        return XK_Return;
    if (C == U'\t')
        return XK_Tab;
    if (C == U'\b')
        return XK_BackSpace;
    // In the printable Latin-1 ranges the keysym equals the code point: U+00E9 gives 0xE9.
    if ((C >= 0x20 && C < 0x7f) || (C >= 0xa0 && C <= 0xff))
        return KeySym(C);
    // Other characters carry their code point with bit 24 set: U+0101 gives 0x1000101.
    return KeySym(0x1000000 | C);
}

} // namespace

// The X and process side of a Journey, kept out of the header so that Xlib's macros do not reach
// the files that include it. The methods use Dpy without testing it, so callers check first that
// the display is open.
struct Journey::TX {
    Display* Dpy = nullptr;
    Window Root = 0;
    QProcess Program;
    QByteArray Output;
    // The window WaitForMainWindow settled on, which Close asks to close; 0 until one is found,
    // and again at each Start.
    unsigned long Main = 0;
    // Keysyms put on spare keycodes, kept until the journey ends (a program reads the key map
    // when it is told of a change, so taking it back at once could race with that read).
    std::map<KeySym, KeyCode> Mapped;
    // Keycodes with no symbol on them. They are gathered from the highest down and taken from the
    // back, so the lowest free key goes first.
    std::vector<KeyCode> Spare;

    // False asks the server to create an atom it does not have yet, so a name nobody has used
    // still gives an atom that can be compared.
    Atom A(const char* Name) { return XInternAtom(Dpy, Name, False); }

    // A window property's items of the given format (32: longs, 8: bytes); empty when it has none.
    template <class Item>
    std::vector<Item> Property(Window W, const char* Name, Atom Type, int Format)
    {
        // Xlib hands 32-bit items over as longs, which are 8 bytes on 64-bit Linux, so Item must
        // be unsigned long for format 32. The read stops at 4096 four-byte units, that is 16384
        // bytes. A property of another type than the one asked for comes back with a count of 0.
        std::vector<Item> items;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(Dpy, W, A(Name), 0, 4096, False, Type, &actual, &format, &count,
                               &after, &data) == Success &&
            data && format == Format)
            items.assign(reinterpret_cast<Item*>(data), reinterpret_cast<Item*>(data) + count);
        // Xlib may allocate the data even when the format is not the wanted one, so it is freed
        // outside the test above.
        if (data)
            XFree(data);
        return items;
    }

    std::vector<unsigned long> Cardinals(Window W, const char* Name, Atom Type)
    {
        return Property<unsigned long>(W, Name, Type, 32);
    }

    std::string Text(Window W, const char* Name, Atom Type)
    {
        const std::vector<char> bytes = Property<char>(W, Name, Type, 8);
        return std::string(bytes.begin(), bytes.end());
    }

    bool IsSplash(Window W)
    {
        // The property is a list of types in order of preference, so a splash type at any place in
        // it counts.
        for (unsigned long type : Cardinals(W, "_NET_WM_WINDOW_TYPE", XA_ATOM))
            if (type == A("_NET_WM_WINDOW_TYPE_SPLASH"))
                return true;
        return false;
    }

    // Ignores the errors of windows that went away between the list and the query.
    static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

    // Fills Into for a window that is on view and returns true. Both ways to fail come before the
    // first write, so Into is untouched when the window is hidden or gone.
    bool Describe(Window W, JWindow& Into)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(Dpy, W, &a) || a.map_state != IsViewable)
            return false;
        // The attributes give a position relative to the parent, which is the window manager's
        // frame once the window is framed. Translating the window's own (0, 0) to the root gives
        // its place on the screen.
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(Dpy, W, Root, 0, 0, &x, &y, &child))
            return false;
        Into.Id = W;
        Into.Title = Text(W, "_NET_WM_NAME", A("UTF8_STRING"));
        if (Into.Title.empty())
            Into.Title = Text(W, "WM_NAME", XA_STRING);
        Into.Rect = QRect(x, y, a.width, a.height);
        Into.Frame = Into.Rect;
        // The extents come as left, right, top, bottom, while adjust takes left, top, right,
        // bottom. With extents 1, 1, 20, 5 a client area at (100, 100) of 600 x 200 gets a frame
        // at (99, 80) of 602 x 225. Without the property Frame stays equal to Rect, which is how a
        // caller can tell that a window is not framed yet.
        if (const auto e = Cardinals(W, "_NET_FRAME_EXTENTS", XA_CARDINAL); e.size() == 4)
            Into.Frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        return true;
    }

    // Gives a key that types Sym, putting Sym on a free key at the first request and returning
    // that same key afterwards; 0 when no key is free.
    KeyCode SpareFor(KeySym Sym)
    {
        if (auto it = Mapped.find(Sym); it != Mapped.end())
            return it->second;
        // Scanned at the first need, and again when the list has run out. Keys filled by this
        // journey have symbols by then, so a new scan does not offer them again.
        if (Spare.empty()) {
            int low = 0, high = 0, per = 0;
            XDisplayKeycodes(Dpy, &low, &high);
            KeySym* map = XGetKeyboardMapping(Dpy, KeyCode(low), high - low + 1, &per);
            // The map holds per symbols for each keycode, starting at low. With low 8 and per 7,
            // keycode 10 owns entries 14 to 20. A key is free when its whole row is NoSymbol.
            for (int k = high; k >= low && map; --k) {
                bool empty = true;
                for (int i = 0; i < per; ++i)
                    empty = empty && map[(k - low) * per + i] == NoSymbol;
                if (empty)
                    Spare.push_back(KeyCode(k));
            }
            if (map)
                XFree(map);
        }
        if (Spare.empty())
            return 0;
        const KeyCode code = Spare.back();
        Spare.pop_back();
        // The same symbol on both levels, so the key types it whether Shift is down or not, and
        // Stroke finds it on the first level without adding Shift.
        KeySym both[2] = {Sym, Sym};
        XChangeKeyboardMapping(Dpy, code, 2, both, 1);
        XSync(Dpy, False);
        Mapped[Sym] = code;
        return code;
    }

    void Restore()
    {
        // The key map belongs to the X server and outlives this connection, so the symbols have to
        // be taken off while Dpy is still open.
        for (auto [sym, code] : Mapped) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(Dpy, code, 2, none, 1);
        }
        Mapped.clear();
        XSync(Dpy, False);
    }

    // Presses the key of Sym with Shift when the symbol sits on the key's second level.
    void Stroke(KeySym Sym, bool Press, bool Release)
    {
        // XKeysymToKeycode may name a key that has Sym on a level neither plain nor Shift reaches.
        // Such a key is dropped (code 0) and a spare one is used instead. On a US layout '!' is
        // found on the second level of the 1 key, so Shift is pressed with it.
        KeyCode code = XKeysymToKeycode(Dpy, Sym);
        bool shift = false;
        if (code) {
            if (XkbKeycodeToKeysym(Dpy, code, 0, 0) != Sym)
                shift = XkbKeycodeToKeysym(Dpy, code, 0, 1) == Sym;
            if (!shift && XkbKeycodeToKeysym(Dpy, code, 0, 0) != Sym)
                code = 0;
        }
        if (!code)
            code = SpareFor(Sym);
        if (!code)
            return;
        const KeyCode shiftCode = XKeysymToKeycode(Dpy, XK_Shift_L);
        // Shift goes down before the key and up after it; the program would otherwise read the
        // symbol of the first level.
        if (Press) {
            if (shift)
                XTestFakeKeyEvent(Dpy, shiftCode, True, CurrentTime);
            XTestFakeKeyEvent(Dpy, code, True, CurrentTime);
        }
        if (Release) {
            XTestFakeKeyEvent(Dpy, code, False, CurrentTime);
            if (shift)
                XTestFakeKeyEvent(Dpy, shiftCode, False, CurrentTime);
        }
        XSync(Dpy, False);
    }

    // To receives the event and About is the window it speaks of. Requests to the window manager
    // go to the root with the substructure masks, which it listens for there. With no mask the
    // event goes to the client that created To, which is how Close reaches the program.
    void Message(Window To, Window About, const char* Type, long L0, long L1, long L2,
                 long L3 = 0, long L4 = 0)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = About;
        e.xclient.message_type = A(Type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = L0;
        e.xclient.data.l[1] = L1;
        e.xclient.data.l[2] = L2;
        e.xclient.data.l[3] = L3;
        e.xclient.data.l[4] = L4;
        const long mask = To == Root ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
        XSendEvent(Dpy, To, False, mask, &e);
        XSync(Dpy, False);
    }
};

// Sets up the folders and the connection but starts nothing. A folder or display that could not be
// had leaves FRoot empty or Dpy null, and Start then returns false.
Journey::Journey(std::string Name) : FName(std::move(Name)), FX(std::make_unique<TX>())
{
    const fs::path build = BuildFolder();
    const fs::path journeys = build / "journeys";
    std::error_code ec;
    // Beside the build, so that the binary can be hard-linked.
    fs::create_directories(journeys, ec);
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s/run-%s-XXXXXX", journeys.string().c_str(),
                  FName.c_str());
    // mkdtemp replaces the six X's with a unique ending and creates the folder, so runs of the
    // same journey do not share a home.
    if (const char* made = mkdtemp(pattern))
        FRoot = made;
    FFolder = FRoot + "/Padrel/";
    FHome = FRoot + "/home";
    fs::create_directories(FHome + "/.config", ec);
    if (!FRoot.empty())
        CopyProgramFolder(build, FFolder);
    // Outside FRoot and without the unique ending, so the pictures outlast the journey and are
    // cleared when a journey of the same name begins.
    FShots = (journeys / FName).string();
    fs::remove_all(FShots, ec);
    fs::create_directories(FShots, ec);

    // Xlib's default handler ends the process on an error, and a window closing between two
    // queries is enough to cause one. The handler is set for the whole process, not for this
    // connection alone.
    XSetErrorHandler(&TX::IgnoreErrors);
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        FX->Dpy = XOpenDisplay(d);
        if (FX->Dpy)
            FX->Root = DefaultRootWindow(FX->Dpy);
    }
    FX->Program.setProcessChannelMode(QProcess::MergedChannels);
    // The signal comes while Qt handles events, as it does inside WaitUntil. Output and
    // WaitForExit read whatever is still waiting, and append to the same bytes.
    QObject::connect(&FX->Program, &QProcess::readyRead, [x = FX.get()] {
        x->Output += x->Program.readAll();
    });
}

Journey::~Journey()
{
    // Ended first, so that the program writes nothing more into the folder that is moved or
    // removed below. A kill gives it no chance to save; a journey that wants its settings written
    // calls Close.
    if (FX->Program.state() != QProcess::NotRunning) {
        FX->Program.kill();
        FX->Program.waitForFinished(5000);
    }
    if (FX->Dpy) {
        // The spare keys given back, for the next journey on this screen.
        FX->Restore();
        XCloseDisplay(FX->Dpy);
    }
    std::error_code ec;
    // PADREL_JOURNEY_KEEP names a folder to keep the program folder and home in, for a person
    // to look at what the program wrote.
    if (const char* keep = std::getenv("PADREL_JOURNEY_KEEP"); keep && *keep && !FRoot.empty())
        fs::rename(FRoot, fs::path(keep) / FName, ec);
    // After a successful move nothing is left at this path, and remove_all takes a missing path as
    // nothing to do.
    if (!FRoot.empty())
        fs::remove_all(FRoot, ec);
}

// Returns the first reason why journeys cannot run here, or an empty string when they can. It
// opens a connection of its own and closes it again, so it needs no Journey.
std::string Journey::Unavailable()
{
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d)
        return "no X display (run under tests/support/UnderOpenbox.sh)";
    // The clipboard is read through Qt, which shares it with the program when both are on the X
    // display.
    if (QGuiApplication::platformName() != "xcb")
        return "the driver's Qt does not run on the X display (QT_QPA_PLATFORM=xcb)";
    Display* dpy = XOpenDisplay(d);
    if (!dpy)
        return std::string("cannot open the X display ") + d;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(dpy, &event, &error, &major, &minor);
    XCloseDisplay(dpy);
    if (!xtest)
        return "the X server has no XTEST extension";
    if (!fs::exists(fs::path(BuildFolder()) / "padrel"))
        return "the program is not built: " + BuildFolder() + "/padrel";
    return {};
}

std::string Journey::RegistryFile(const std::string& Root) const
{
    // The same folder that Start passes as XDG_CONFIG_HOME; the two have to stay in step.
    return FHome + "/.config/Padrel/" + Root + ".ini";
}

QByteArray Journey::ReadFile(const std::string& Path)
{
    QFile f(QString::fromStdString(Path));
    // A file that is missing or cannot be opened reads as empty, so a caller cannot tell it from
    // an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Journey::WriteFile(const std::string& Path, const QByteArray& Bytes)
{
    QFile f(QString::fromStdString(Path));
    // Replaces the whole content; a write that takes fewer bytes than given counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

bool Journey::Start(const QStringList& Arguments)
{
    // One program at a time. After it has ended, Start may be called again: the home is kept, so
    // the next run finds the settings the last one wrote or the test changed.
    if (!FX->Dpy || FRoot.empty() || Running())
        return false;
    // Begins with the driver's own environment, which carries DISPLAY over, then points the home
    // and XDG folders into this journey's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(FHome));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(FHome + "/.config"));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(FHome + "/.cache"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(FHome + "/.local/share"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("PADREL_GRAB_WINDOW");
    FX->Program.setProcessEnvironment(env);
    FX->Program.setWorkingDirectory(QString::fromStdString(FFolder));
    // A window id of the previous run means nothing for the new one.
    FX->Main = 0;
    FX->Program.start(QString::fromStdString(FFolder + "padrel"), Arguments);
    return FX->Program.waitForStarted(10000);
}

bool Journey::Running() const { return FX->Program.state() != QProcess::NotRunning; }

JWindow Journey::WaitForMainWindow(int Ms)
{
    QElapsedTimer clock;
    clock.start();
    JWindow main;
    const bool shown = WaitUntil(
        [&] {
            // A program that has ended stops the wait at once instead of using up Ms. No window
            // can be found then, so the result is empty.
            if (!Running())
                return true;
            main = {};
            bool splash = false;
            for (const JWindow& w : Windows()) {
                splash = splash || FX->IsSplash(w.Id);
                // "Padrel 1.4 - Loading Map Data..." still loads.
                if (w.Title.rfind("Padrel ", 0) == 0 && !main)
                    main = w;
            }
            // Ready means three things at once: a window titled for the program, no splash among
            // its windows, and no " - " part left in the title.
            return main && !splash && main.Title.find(" - ") == std::string::npos;
        },
        Ms);
    if (!shown || !main)
        return {};
    FX->Main = main.Id;
    // Settling gets the time left, but at least a second: with Ms at 30000 and 29500 gone it gets
    // 1000, not 500.
    if (!WaitForStill(main, {}, std::max(1000, Ms - int(clock.elapsed()))))
        return {};
    return Refresh(main);
}

JWindow Journey::StartToMap(const QStringList& Arguments)
{
    // A home the program has never written its settings in gets the first start's
    // preferences, which show some time after the main window on a busy machine.
    const bool first = !fs::exists(RegistryFile());
    // The settings file is looked for before this call, since the program may write it as soon as
    // it runs.
    if (!Start(Arguments))
        return {};
    JWindow main = WaitForMainWindow();
    if (!main)
        return {};
    // On a first start the dialog is waited for; later it is looked for once, so an ordinary start
    // loses no time. When it is there, it must be active before Escape, because keys go to the
    // window with the focus.
    const JWindow preferences =
        first ? WaitForWindow("Preferences", 15000) : FindWindow("Preferences");
    if (preferences) {
        if (!Activate(preferences))
            return {};
        Key("Escape");
        if (!WaitForNoWindow("Preferences") || !WaitForStill(main))
            return {};
    }
    return Refresh(main);
}

// Returns the exit code, or -1 both when the program still runs after Ms and when it crashed.
int Journey::WaitForExit(int Ms)
{
    WaitUntil([&] { return !Running(); }, Ms);
    if (Running())
        return -1;
    FX->Output += FX->Program.readAll();
    return FX->Program.exitStatus() == QProcess::NormalExit ? FX->Program.exitCode() : -1;
}

int Journey::Close(int Ms)
{
    if (!Running())
        return WaitForExit(0);
    // The known id is tried first. If that window is no longer shown, the first one with the
    // program's title start is taken, and -1 means there was none to ask.
    JWindow main = FX->Main ? Refresh(JWindow{FX->Main, {}, {}, {}}) : JWindow{};
    if (!main)
        for (const JWindow& w : Windows())
            if (w.Title.rfind("Padrel ", 0) == 0 && !main)
                main = w;
    if (!main)
        return -1;
    // The message a window manager sends when a person closes a window, so the program goes
    // through its own closing and can save, unlike with a kill.
    FX->Message(main.Id, main.Id, "WM_PROTOCOLS", long(FX->A("WM_DELETE_WINDOW")), CurrentTime, 0);
    return WaitForExit(Ms);
}

QString Journey::Output() const
{
    // Collected over the whole journey: Start does not clear it, so after a second run it holds
    // the text of both.
    FX->Output += FX->Program.readAll();
    return QString::fromUtf8(FX->Output);
}

std::vector<JWindow> Journey::Windows(bool Stacking) const
{
    std::vector<JWindow> shown;
    if (!FX->Dpy || !Running())
        return shown;
    // The window manager lists windows of other programs too; the process id picks out this one's.
    // A window without that property is left out. The plain list runs from the oldest window to
    // the newest, the stacking one from the bottom to the top.
    const unsigned long pid = static_cast<unsigned long>(FX->Program.processId());
    for (unsigned long id : FX->Cardinals(
             FX->Root, Stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto pids = FX->Cardinals(id, "_NET_WM_PID", XA_CARDINAL);
        JWindow w;
        if (!pids.empty() && pids[0] == pid && FX->Describe(id, w))
            shown.push_back(w);
    }
    return shown;
}

// Finds override-redirect windows such as menus. The window manager does not handle these, so its
// lists lack them and the root's children are searched instead, from the bottom to the top.
std::vector<JWindow> Journey::Popups() const
{
    std::vector<JWindow> shown;
    if (!FX->Dpy || !Running())
        return shown;
    const unsigned long pid = static_cast<unsigned long>(FX->Program.processId());
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(FX->Dpy, FX->Root, &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(FX->Dpy, children[i], &a) || !a.override_redirect)
            continue;
        const auto pids = FX->Cardinals(children[i], "_NET_WM_PID", XA_CARDINAL);
        JWindow w;
        if (!pids.empty() && pids[0] == pid && FX->Describe(children[i], w))
            shown.push_back(w);
    }
    if (children)
        XFree(children);
    return shown;
}

JWindow Journey::WaitForPopup(int Ms)
{
    JWindow popup;
    if (!WaitUntil([&] { return !Popups().empty(); }, Ms))
        return {};
    // The last in the list is the topmost, so with a submenu open over its menu this is the
    // submenu.
    popup = Popups().back();
    return WaitForStill(popup, {}, Ms) ? Refresh(popup) : JWindow{};
}

JWindow Journey::FindWindow(const std::string& Part, bool Exact) const
{
    for (const JWindow& w : Windows())
        if (Exact ? w.Title == Part : w.Title.find(Part) != std::string::npos)
            return w;
    return {};
}

JWindow Journey::WaitForWindow(const std::string& Part, int Ms, bool Exact)
{
    // Once its place holds: the window manager may still move a window it has just mapped,
    // and a click aimed at the first place would miss on a busy machine.
    JWindow found;
    QRect last;
    // Two repeats are asked for, so the same place has to be seen at three polls in a row. A
    // window that disappears in between sets the count back to 0.
    int same = 0;
    WaitUntil(
        [&] {
            found = FindWindow(Part, Exact);
            same = found && found.Rect == last ? same + 1 : 0;
            last = found.Rect;
            return same >= 2;
        },
        Ms);
    // When time runs out, a window that is there but still moving is returned all the same; the
    // result is empty when none matches.
    return found ? found : FindWindow(Part, Exact);
}

bool Journey::WaitForNoWindow(const std::string& Part, int Ms, bool Exact)
{
    // Windows lists nothing once the program has ended, so its end counts as the window being
    // gone.
    return WaitUntil([&] { return !FindWindow(Part, Exact); }, Ms);
}

JWindow Journey::Refresh(const JWindow& W) const
{
    // Matches by id alone, so a JWindow with just its Id filled in will do. Popups are searched
    // too; a window that is closed or hidden gives an empty result.
    for (const auto& list : {Windows(), Popups()})
        for (const JWindow& w : list)
            if (w.Id == W.Id)
                return w;
    return {};
}

JWindow Journey::ActiveWindow() const
{
    const auto active = FX->Cardinals(FX->Root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // Empty as well when the active window belongs to another program, since Refresh looks among
    // this one's.
    return active.empty() ? JWindow{} : Refresh(JWindow{active[0], {}, {}, {}});
}

QRect Journey::WorkArea() const
{
    if (!FX->Dpy)
        return {};
    const auto desktop = FX->Cardinals(FX->Root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const auto areas = FX->Cardinals(FX->Root, "_NET_WORKAREA", XA_CARDINAL);
    // The property holds x, y, width and height for each desktop in turn, so desktop 1 starts at
    // item 4. Without a full set of four for the desktop, the whole screen is used.
    const size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
    if (areas.size() >= at + 4)
        return QRect(int(areas[at]), int(areas[at + 1]), int(areas[at + 2]), int(areas[at + 3]));
    XWindowAttributes root{};
    XGetWindowAttributes(FX->Dpy, FX->Root, &root);
    return QRect(0, 0, root.width, root.height);
}

JWindow Journey::WaitForActive(const std::string& Part, int Ms, bool Exact)
{
    QElapsedTimer clock;
    clock.start();
    JWindow active;
    const bool found = WaitUntil(
        [&] {
            active = ActiveWindow();
            return active && (Exact ? active.Title == Part
                                    : active.Title.find(Part) != std::string::npos);
        },
        Ms);
    if (!found || !WaitForStill(active, {}, std::max(1000, Ms - int(clock.elapsed()))))
        return {};
    return Refresh(active);
}

bool Journey::Activate(const JWindow& W, int Ms)
{
    // Source 2: asked for by the user (a pager), which openbox always grants.
    FX->Message(FX->Root, W.Id, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    // The window manager acts on the request in its own time, so success is read from what it
    // reports as active.
    return WaitUntil([&] { return ActiveWindow().Id == W.Id; }, Ms);
}

JWindow Journey::Resize(const JWindow& W, QSize Size, int Ms)
{
    // _NET_MOVERESIZE_WINDOW with the width and height given (bits 10 and 11), asked for by
    // a pager (source 2 in bits 12 and 13); the window manager keeps the window's own limits.
    const QSize before = W.Rect.size();
    // The flags add up to 1024 + 2048 + 8192 = 11264. The bits for x and y are not set, so the two
    // zeros that follow do not move the window.
    FX->Message(FX->Root, W.Id, "_NET_MOVERESIZE_WINDOW", (1L << 10) | (1L << 11) | (2L << 12), 0,
                0, Size.width(), Size.height());
    // A request that changes nothing, because the window has that size already or its limits
    // refuse it, waits the full Ms here and then returns the window as it is.
    WaitUntil([&] { return Refresh(W).Rect.size() != before; }, Ms);
    const JWindow now = Refresh(W);
    WaitForStill(now, {}, Ms);
    return Refresh(W);
}

void Journey::Key(const std::string& Keys)
{
    if (!FX->Dpy)
        return;
    std::vector<std::string> parts;
    size_t from = 0;
    // "Ctrl++" names the plus key: a '+' right after a separator is a key of its own.
    for (size_t i = 0; i <= Keys.size(); ++i)
        if (i == Keys.size() || (Keys[i] == '+' && i > from)) {
            // For "Ctrl++" the first '+' at 4 ends "Ctrl" and sets from to 5. The '+' at 5 equals
            // from, so it is no separator, and the end at 6 yields "+".
            parts.push_back(Keys.substr(from, i - from));
            from = i + 1;
        }
    std::vector<KeySym> held;
    // Every part but the last is a key to hold; names other than the three short ones are looked
    // up as X key names.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        held.push_back(m == "Ctrl" ? XK_Control_L : m == "Shift" ? XK_Shift_L
                                                  : m == "Alt"   ? XK_Alt_L
                                                                 : XStringToKeysym(m.c_str()));
    }
    std::string last = parts.empty() ? std::string() : parts.back();
    // "Ctrl+G" means the G key: with a modifier, a capital names its key, not Shift.
    if (last.size() == 1 && !held.empty())
        last[0] = char(std::tolower(static_cast<unsigned char>(last[0])));
    KeySym sym = XStringToKeysym(last.c_str());
    // X knows names such as "F4" or "plus" but not "+" itself, so a single character without a
    // name falls back to its code, which is its keysym in ASCII.
    if (sym == NoSymbol && last.size() == 1)
        sym = KeySym(static_cast<unsigned char>(last[0]));
    for (KeySym m : held)
        XTestFakeKeyEvent(FX->Dpy, XKeysymToKeycode(FX->Dpy, m), True, CurrentTime);
    // Without modifiers Stroke adds Shift where the symbol needs it, so "A" types a capital. With
    // modifiers the bare key is pressed, so that no Shift joins a combination that did not name
    // it.
    if (held.empty())
        FX->Stroke(sym, true, true);
    else {
        KeyCode code = XKeysymToKeycode(FX->Dpy, sym);
        if (!code)
            code = FX->SpareFor(sym);
        XTestFakeKeyEvent(FX->Dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(FX->Dpy, code, False, CurrentTime);
    }
    // Released in the reverse order, as fingers leave a combination; a modifier left down would
    // alter the input that follows.
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        XTestFakeKeyEvent(FX->Dpy, XKeysymToKeycode(FX->Dpy, *m), False, CurrentTime);
    XSync(FX->Dpy, False);
}

void Journey::Type(const std::string& Text)
{
    if (!FX->Dpy)
        return;
    // UTF-32 has one element per character, so one beyond U+FFFF is not split into two strokes.
    const std::u32string chars = QString::fromStdString(Text).toStdU32String();
    // Every missing symbol is put on a key before the first stroke, so the program reads the
    // key map once, with all of them in it.
    for (char32_t c : chars)
        if (!XKeysymToKeycode(FX->Dpy, CharKeysym(c)))
            FX->SpareFor(CharKeysym(c));
    for (char32_t c : chars)
        FX->Stroke(CharKeysym(c), true, true);
}

// At counts from the top left of the client area, not of the frame, so a title bar is reached with
// a negative y.
void Journey::MoveMouse(const JWindow& W, QPoint At)
{
    if (!FX->Dpy)
        return;
    XTestFakeMotionEvent(FX->Dpy, -1, W.Rect.x() + At.x(), W.Rect.y() + At.y(), CurrentTime);
    XSync(FX->Dpy, False);
}

void Journey::Click(const JWindow& W, QPoint At, int Button)
{
    if (!FX->Dpy)
        return;
    MoveMouse(W, At);
    XTestFakeButtonEvent(FX->Dpy, unsigned(Button), True, CurrentTime);
    XTestFakeButtonEvent(FX->Dpy, unsigned(Button), False, CurrentTime);
    XSync(FX->Dpy, False);
}

void Journey::DoubleClick(const JWindow& W, QPoint At)
{
    Click(W, At);
    Click(W, At);
}

void Journey::Drag(const JWindow& W, QPoint From, QPoint To, int Button)
{
    if (!FX->Dpy)
        return;
    // The button goes down at From and up at To. Multiplying before dividing makes the tenth step
    // land on To: from (10, 10) to (110, 60) the first step is (20, 15).
    MoveMouse(W, From);
    XTestFakeButtonEvent(FX->Dpy, unsigned(Button), True, CurrentTime);
    // In steps, so the program sees a drag and not a jump.
    for (int i = 1; i <= 10; ++i)
        MoveMouse(W, From + (To - From) * i / 10);
    XTestFakeButtonEvent(FX->Dpy, unsigned(Button), False, CurrentTime);
    XSync(FX->Dpy, False);
}

void Journey::Flush()
{
    if (FX->Dpy)
        XSync(FX->Dpy, False);
}

QImage Journey::Grab(const JWindow& W) const
{
    if (!FX->Dpy)
        return {};
    XWindowAttributes root{};
    XGetWindowAttributes(FX->Dpy, FX->Root, &root);
    // Cut to the screen because XGetImage fails for a part outside it. On 1366 x 768 a 200 x 100
    // window at (1300, 700) yields a 66 x 68 picture. The pixels come from the root, so whatever
    // lies over the window is in the picture too.
    const QRect part = W.Rect.intersected(QRect(0, 0, root.width, root.height));
    if (part.isEmpty())
        return {};
    XImage* x = XGetImage(FX->Dpy, FX->Root, part.x(), part.y(), unsigned(part.width()),
                          unsigned(part.height()), AllPlanes, ZPixmap);
    if (!x)
        return {};
    QImage image(part.width(), part.height(), QImage::Format_RGB32);
    // The pixel value is taken as 0xRRGGBB, so the screen's visual has to hold its colours that
    // way; the top byte is set to opaque.
    for (int y = 0; y < part.height(); ++y)
        for (int xx = 0; xx < part.width(); ++xx)
            image.setPixel(xx, y, QRgb(XGetPixel(x, xx, y)) | 0xff000000u);
    XDestroyImage(x);
    return image;
}

QImage Journey::GrabScreen() const
{
    if (!FX->Dpy)
        return {};
    XWindowAttributes root{};
    XGetWindowAttributes(FX->Dpy, FX->Root, &root);
    return Grab(JWindow{FX->Root, {}, QRect(0, 0, root.width, root.height), {}});
}

bool Journey::WaitForStill(const JWindow& W, QRect Part, int Ms)
{
    JWindow area = W;
    // Part counts from the client area's top left; an empty one means the whole client area.
    if (!Part.isEmpty())
        area.Rect = Part.translated(W.Rect.topLeft());
    QImage last;
    int same = 0;
    return WaitUntil(
        [&] {
            const QImage now = Grab(area);
            // Three repeats mean four equal pictures in a row, at least 150 ms with WaitUntil's
            // pauses. A failed grab sets the count back, so an area off the screen is not taken
            // for still.
            same = !now.isNull() && now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        },
        Ms);
}

QString Journey::Clipboard() const
{
    return QGuiApplication::clipboard()->text();
}

QImage Journey::ClipboardImage() const
{
    return QGuiApplication::clipboard()->image();
}

void Journey::ClearClipboard()
{
    QGuiApplication::clipboard()->setText(QString());
    // Waits for the old text to be gone, so that text found later was put there afterwards.
    WaitUntil([] { return QGuiApplication::clipboard()->text().isEmpty(); }, 2000);
}

// Done is tested before the clock, so a condition that holds already succeeds even with Ms at 0.
// Ms is a lower bound for giving up: a slow Done or a pause can carry the wait past it.
bool Journey::WaitUntil(const std::function<bool()>& Done, int Ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > Ms)
            return false;
        // Qt learns of the program's output, its exit and clipboard changes through events;
        // without this a wait for Running to turn false could go on until its time ran out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

QString Journey::Shot(const std::string& Step)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++FShotCount);
    // The running number keeps the pictures in the order taken: a third shot for step "menu" is
    // 03-menu.png. The empty result means it could not be saved.
    const QString file = QString::fromStdString(FShots + "/" + prefix + Step + ".png");
    return GrabScreen().save(file) ? file : QString();
}

int DistinctColours(const QImage& Image)
{
    std::vector<QRgb> colours;
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        colours.insert(colours.end(), row, row + rgb.width());
    }
    // unique drops equal neighbours, so the colours are sorted first; what remains before its end
    // is the count, 0 for an empty image.
    std::sort(colours.begin(), colours.end());
    return int(std::unique(colours.begin(), colours.end()) - colours.begin());
}

double DifferingShare(const QImage& A, const QImage& B)
{
    // Images of different sizes count as wholly different. So do two null ones, which also keeps
    // the division below from having a zero area.
    if (A.size() != B.size() || A.isNull())
        return 1;
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    long long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Counts pixels that differ at all, however slightly: 25 of them in a 10 x 10 image give
        // 0.25.
        for (int x = 0; x < a.width(); ++x)
            differ += ra[x] != rb[x];
    }
    return double(differ) / (double(a.width()) * a.height());
}

// Made for failure messages: the title in quotes, then the client area's size and place, as in
// "Preferences" 400x300+10+20.
std::string WindowList(const Journey& J)
{
    std::string list;
    for (const JWindow& w : J.Windows())
        list += (list.empty() ? "\"" : ", \"") + w.Title + "\" " + std::to_string(w.Rect.width()) +
                "x" + std::to_string(w.Rect.height()) + "+" + std::to_string(w.Rect.x()) + "+" +
                std::to_string(w.Rect.y());
    return list.empty() ? "none" : list;
}
