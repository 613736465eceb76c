#ifndef KFILTERQUALITY_H
#define KFILTERQUALITY_H

// Sampling of scaled images. The codes are stored in files: keep them.
enum class kFilterQuality
{
    none = 0,   // nearest pixel
    low = 1,    // bilinear
    medium = 2, // bilinear from a halved copy when shrinking below one half
    high = 3    // as medium
};

// Codes outside 0 to 3 give none.
inline kFilterQuality gFilterQualityFromCode(int code)
{
    return code >= 0 && code <= 3 ? static_cast<kFilterQuality>(code) : kFilterQuality::none;
}

#endif // KFILTERQUALITY_H
