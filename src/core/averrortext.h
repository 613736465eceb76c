#ifndef AVERRORTEXT_H
#define AVERRORTEXT_H

extern "C" {
#include <libavutil/error.h>
}

#include <string>

// FFmpeg's text for an error code, as a user reads it: "Permission denied".
inline std::string gAvErrorText(const int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

#endif // AVERRORTEXT_H
