#pragma once
// Opening a web address or a file with the platform's default program.

#include <QString>

namespace tess {

// The maker's home page, opened by the about window's "Visit Homepage".
inline constexpr char kHomepageAddress[] = "https://tessarine.example.org/";

class TMisc {
public:
    // Asks the platform to open s: a web address in the default browser, a file path in its
    // associated program. Failures are not reported.
    static void Open(const QString& s);
};

} // namespace tess
