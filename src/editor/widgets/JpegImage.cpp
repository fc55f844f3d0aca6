#include "editor/widgets/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace zelton::editor {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// decoder, which then gives up on the picture.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr /*info*/) {
    // Warnings about recoverable damage are not the user's concern.
}

struct DecodedPixels {
    std::vector<unsigned char> rgb;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
};

// Kept free of objects with destructors between setjmp and any longjmp: only `pixels`, which
// outlives the jump target, is touched.
bool DecodeInto(const QByteArray& data, DecodedPixels& pixels) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnFatalError;
    errors.base.output_message = OnMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    pixels.width = info.output_width;
    pixels.height = info.output_height;
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3U;
    pixels.rgb.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.rgb.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty()) {
        return {};
    }
    DecodedPixels pixels;
    if (!DecodeInto(data, pixels) || pixels.width == 0 || pixels.height == 0) {
        return {};
    }
    const QImage view(pixels.rgb.data(), static_cast<int>(pixels.width),
                      static_cast<int>(pixels.height), static_cast<qsizetype>(pixels.width) * 3,
                      QImage::Format_RGB888);
    return view.convertToFormat(QImage::Format_RGB32); // a copy that owns its pixels
}

} // namespace zelton::editor
