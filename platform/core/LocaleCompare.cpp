#include "platform/core/LocaleCompare.h"

#include <cstring>

int AnsiCompareStr(const std::string& A, const std::string& B)
{
    // strcoll stops at a NUL; texts holding one compare by bytes from there.
    int c = std::strcoll(A.c_str(), B.c_str());
    if (c == 0 && A.size() != B.size())
        c = A.compare(B);
    return c;
}
