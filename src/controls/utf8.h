#pragma once

#include <QString>

namespace smartcar {

// The window's texts are Chinese, written in the sources as UTF-8.
inline QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace smartcar
