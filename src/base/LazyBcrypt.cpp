/*
 * Fills one table of hashing functions from bcrypt.dll on the first call to Bcrypt() and hands
 * that same table to every later caller.
 */
#include "base/LazyBcrypt.h"

#include "base/SystemLibrary.h"

namespace ztr {

const BcryptFunctions& Bcrypt() {
    // The initialization of a local static runs once: threads that arrive meanwhile wait until the
    // table is filled.
    static const BcryptFunctions functions = [] {
        // Kept until the process ends: a hash may be in use on any thread until then.
        static const SystemLibrary* const library = new SystemLibrary(L"bcrypt.dll");
        // Each lookup fails by itself and leaves null, so a caller needs Complete() before it
        // calls through the table.
        BcryptFunctions f;
        f.openAlgorithmProvider = library->Find<decltype(BCryptOpenAlgorithmProvider)>("BCryptOpenAlgorithmProvider");
        f.closeAlgorithmProvider =
            library->Find<decltype(BCryptCloseAlgorithmProvider)>("BCryptCloseAlgorithmProvider");
        f.createHash = library->Find<decltype(BCryptCreateHash)>("BCryptCreateHash");
        f.hashData = library->Find<decltype(BCryptHashData)>("BCryptHashData");
        f.getProperty = library->Find<decltype(BCryptGetProperty)>("BCryptGetProperty");
        f.finishHash = library->Find<decltype(BCryptFinishHash)>("BCryptFinishHash");
        f.destroyHash = library->Find<decltype(BCryptDestroyHash)>("BCryptDestroyHash");
        return f;
    }();
    return functions;
}

} // namespace ztr
