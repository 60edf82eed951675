// bcrypt.dll's hashing functions, loaded on the first checksum instead of at process start.
#pragma once

#include <windows.h>

#include <bcrypt.h>

namespace ztr {

struct BcryptFunctions {
    decltype(BCryptOpenAlgorithmProvider)* openAlgorithmProvider = nullptr;
    decltype(BCryptCloseAlgorithmProvider)* closeAlgorithmProvider = nullptr;
    decltype(BCryptCreateHash)* createHash = nullptr;
    decltype(BCryptHashData)* hashData = nullptr;
    decltype(BCryptGetProperty)* getProperty = nullptr;
    decltype(BCryptFinishHash)* finishHash = nullptr;
    decltype(BCryptDestroyHash)* destroyHash = nullptr;

    bool Complete() const {
        return openAlgorithmProvider && closeAlgorithmProvider && createHash && hashData && getProperty && finishHash &&
               destroyHash;
    }
};

// Loaded once, from any thread; the functions are null when the library is missing.
const BcryptFunctions& Bcrypt();

} // namespace ztr
