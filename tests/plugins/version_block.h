// What a control library loaded at run time must carry whatever it registers: a version block the
// platform's version functions read from its file.
#pragma once

#include "platform/library/library.h"
#include "platform/version/version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks that the library registered as name is found and carries a version block with its signature.
inline void expectVersionBlock(const char* name) {
    const std::string path = resolveLibraryPath(name);
    ASSERT_FALSE(path.empty()) << name;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << name;
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfo(path.c_str(), handle, size, data.data()));
    void* block = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(data.data(), "\\", &block, &length));
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(block)->dwSignature, kVersionSignature);
}
