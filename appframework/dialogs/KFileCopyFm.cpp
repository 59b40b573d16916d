#include "appframework/dialogs/KFileCopyFm.h"

#include "appframework/documents/FileUtils.h"
#include "platform/widgets/Screen.h"
#include "platform/system/SystemQueries.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString FileNameText(const std::string& Name)
{
    return QFile::decodeName(Name.c_str());
}

// A file descriptor closed on every path; Close reports whether the data reached the file.
class TFileHandle {
public:
    explicit TFileHandle(int Fd = -1) : FFd(Fd) {}
    ~TFileHandle()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }
    bool Close()
    {
        const int fd = FFd;
        FFd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int FFd;
};

void WriteAll(int Fd, const char* Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, Size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("write failed");
        Data += n;
        Size -= size_t(n);
    }
}

ssize_t ReadSome(int Fd, char* Data, size_t Size)
{
    for (;;) {
        const ssize_t n = ::read(Fd, Data, Size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error("read failed");
        return n;
    }
}

bool FileExists(const std::string& Name)
{
    std::error_code ec;
    return fs::is_regular_file(Name, ec);
}

bool AnythingNamed(const std::string& Name)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(Name, ec));
}

} // namespace

TFileCopyForm::TFileCopyForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Copying File..."));
    setFixedSize(380, 100);
    CopyFromPanel = new QLabel(this);
    CopyToPanel = new QLabel(this);
    for (QLabel* panel : {CopyFromPanel, CopyToPanel}) {
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setTextFormat(Qt::PlainText);
    }
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(CopyFromPanel);
    layout->addWidget(CopyToPanel);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    StartCopyTimer = new QTimer(this);
    StartCopyTimer->setSingleShot(true);
    StartCopyTimer->setInterval(250);
    connect(StartCopyTimer, &QTimer::timeout, this, [this]() { StartCopyTimerTimer(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this]() { CancelBtnClick(); });
    move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

TFileCopyForm::~TFileCopyForm() = default;

int32_t TFileCopyForm::CopyFile(const std::string& ASource, const std::string& ATarget,
                                uint16_t ABufferSize)
{
    Source = ASource;
    Target = ATarget;
    BufferSize = std::max<uint16_t>(1024, ABufferSize);
    Cancelled = false;
    CopyFromPanel->setText(QStringLiteral("Copy from: ") + FileNameText(Source));
    CopyToPanel->setText(QStringLiteral("Copy to: ") + FileNameText(Target));
    CancelBtn->setEnabled(false);
    ProgressBar->setValue(0);
    StartCopyTimer->start();
    return exec();
}

void TFileCopyForm::reject()
{
    if (CancelBtn->isEnabled())
        CancelBtn->click();
}

void TFileCopyForm::CancelBtnClick()
{
    Cancelled = true;
    setWindowTitle(QStringLiteral("Aborting copy process..."));
    CancelBtn->setEnabled(false);
}

void TFileCopyForm::StartCopyTimerTimer()
{
    StartCopyTimer->stop();
    const int32_t result = RunCopy();
    CancelBtn->setEnabled(false);
    done(result);
}

int32_t TFileCopyForm::RunCopy()
{
    int32_t result = fcrError;
    std::string temp;
    bool tempMade = false;
    try {
        if (!FileExists(Source) || AnythingNamed(Target))
            return fcrSkipped;
        TFileHandle source(::open(Source.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info;
        if (source.Get() < 0 || ::fstat(source.Get(), &info) != 0)
            return fcrError;
        const int64_t size = int64_t(info.st_size);
        if (double(size) / 1048576.0 >= double(GetDiskFreeMB(Target)))
            return fcrNoRoom;

        const fs::path folder = fs::path(Target).parent_path();
        std::error_code ec;
        if (!folder.empty()) {
            fs::create_directories(folder, ec);
            if (ec || !fs::is_directory(folder, ec))
                return fcrNoRoom;
        }
        GetUniqueFileName(folder.empty() ? std::string(".") : folder.string(),
                          fs::path(Target).stem().string(), "tmp", temp);
        if (temp.empty())
            return fcrError;
        // Exclusive creation: a file that appeared under the name since is never overwritten.
        TFileHandle out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.Get() < 0)
            return fcrError;
        tempMade = true;
        std::vector<char> buffer(BufferSize);
        CancelBtn->setEnabled(true);

        int64_t total = 0;
        for (;;) {
            const ssize_t n = ReadSome(source.Get(), buffer.data(), buffer.size());
            if (n > 0) {
                WriteAll(out.Get(), buffer.data(), size_t(n));
                total += n;
            }
            // An empty source is done at once.
            const int percent =
                size > 0 ? int(std::nearbyint(double(total) / double(size) * 100.0)) : 100;
            ProgressBar->setValue(std::min(percent, 100));
            QCoreApplication::processEvents();
            if (n <= 0 || Cancelled)
                break;
        }
        if (Cancelled)
            result = fcrCancelled;
        else if (total == size)
            result = fcrCopied;

        const bool flushed = result != fcrCopied || ::fsync(out.Get()) == 0;
        if (!out.Close() || !flushed)
            result = fcrError;
        source.Close();
        if (result == fcrCopied && !RenameFileNoReplace(temp, Target))
            result = fcrNoRoom;
    } catch (const std::exception&) {
        result = fcrError;
    }
    if (result != fcrCopied && tempMade)
        ::unlink(temp.c_str());
    return result;
}
