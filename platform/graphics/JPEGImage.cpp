#include "platform/graphics/JPEGImage.h"

#include "platform/graphics/Canvas.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// A progressive stream may hold any number of scans, each a pass over the whole picture;
// real encoders write about ten.
constexpr int MaxScans = 1000;
// Working memory of one decode (coefficient buffers of progressive streams included).
constexpr long MaxDecodeMemory = 512L << 20;

// libjpeg's fatal errors must not return to it; they jump back to the decode call, which then
// frees the decompressor. Nothing with a destructor lives between setjmp and the jump.
struct TJpegErrorMgr {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr C)
{
    auto* E = reinterpret_cast<TJpegErrorMgr*>(C->err);
    (*C->err->format_message)(C, E->Message);
    std::longjmp(E->Jump, 1);
}

// Warnings (a stream cut short, extra bytes between markers) are not printed; libjpeg fills
// what is missing and the picture is still drawn.
void OutputMessage(j_common_ptr) {}

void Progress(j_common_ptr C)
{
    auto* D = reinterpret_cast<j_decompress_ptr>(C);
    if (D->input_scan_number > MaxScans) {
        auto* E = reinterpret_cast<TJpegErrorMgr*>(C->err);
        std::snprintf(E->Message, sizeof E->Message, "more than %d scans", MaxScans);
        std::longjmp(E->Jump, 1);
    }
}

struct TDecodeSettings {
    bool Grayscale;
    bool Fast;
    int Denominator;
};

// Fills Out, or answers false with the reason in Message (Out is then to be dropped). Out
// belongs to the caller, so the jump leaves no object of this frame half-destroyed.
bool Decode(const uint8_t* Data, size_t Size, const TDecodeSettings& S, QImage& Out,
            char (&Message)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct Info;
    TJpegErrorMgr Err;
    jpeg_progress_mgr Monitor{};
    Info.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = ErrorExit;
    Err.Mgr.output_message = OutputMessage;
    Err.Message[0] = 0;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_decompress(&Info);
        std::snprintf(Message, sizeof Message, "%s", Err.Message);
        return false;
    }
    jpeg_create_decompress(&Info);
    Info.mem->max_memory_to_use = MaxDecodeMemory;
    Monitor.progress_monitor = Progress;
    Info.progress = &Monitor;
    jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&Info, TRUE);
    if (Info.image_width > MaxJPEGSide || Info.image_height > MaxJPEGSide ||
        uint64_t(Info.image_width) * Info.image_height > MaxJPEGPixels) {
        std::snprintf(Message, sizeof Message,
                      "the picture declares %u x %u pixels, more than %llu", Info.image_width,
                      Info.image_height, static_cast<unsigned long long>(MaxJPEGPixels));
        jpeg_destroy_decompress(&Info);
        return false;
    }
    if (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK) {
        std::snprintf(Message, sizeof Message, "CMYK pictures are not supported");
        jpeg_destroy_decompress(&Info);
        return false;
    }
    Info.out_color_space = S.Grayscale ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    Info.dct_method = S.Fast ? JDCT_IFAST : JDCT_ISLOW;
    Info.do_fancy_upsampling = S.Fast ? FALSE : TRUE;
    Info.scale_num = 1;
    Info.scale_denom = unsigned(S.Denominator);
    jpeg_start_decompress(&Info);
    // Tiles of one level share their size: the last picture's pixels are reused.
    const QImage::Format Format = S.Grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    if (Out.width() != int(Info.output_width) || Out.height() != int(Info.output_height) ||
        Out.format() != Format)
        Out = QImage(int(Info.output_width), int(Info.output_height), Format);
    if (Out.isNull()) {
        std::snprintf(Message, sizeof Message, "not enough memory for %u x %u pixels",
                      Info.output_width, Info.output_height);
        jpeg_destroy_decompress(&Info);
        return false;
    }
    uchar* Bits = Out.bits();
    const qsizetype Stride = Out.bytesPerLine();
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Row = Bits + Stride * qsizetype(Info.output_scanline);
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    // The rest of the stream (its end marker, trailing bytes) adds nothing to the picture.
    jpeg_destroy_decompress(&Info);
    return true;
}

} // namespace

int32_t JPEGScaleDenominator(TJPEGScale Scale)
{
    switch (Scale) {
    case jsHalf:
        return 2;
    case jsQuarter:
        return 4;
    case jsEighth:
        return 8;
    default:
        return 1;
    }
}

std::string TJPEGImage::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    if (!Data || Size == 0) {
        FImage = QImage();
        return "empty JPEG stream";
    }
    char Message[JMSG_LENGTH_MAX] = {};
    const TDecodeSettings S{Grayscale, Performance == jpBestSpeed, JPEGScaleDenominator(Scale)};
    if (!Decode(Data, Size, S, FImage, Message)) {
        FImage = QImage();
        return std::string("JPEG stream: ") + Message;
    }
    return {};
}

void TJPEGImage::StretchDraw(TCanvas& Canvas, const TRect& Dest) const
{
    if (!FImage.isNull())
        Canvas.StretchDrawImage(Dest, FImage, TRect(0, 0, FImage.width(), FImage.height()));
}

void TJPEGImage::Draw(TCanvas& Canvas, int32_t X, int32_t Y) const
{
    if (!FImage.isNull())
        Canvas.DrawImage(X, Y, FImage);
}
