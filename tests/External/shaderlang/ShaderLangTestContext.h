#pragma once
// Helpers of the shader-language tests: the shader runtime set up and torn
// down around each test, parsing a text into its tree, and the tree's JSON.

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct ParserShaderDeleter
{
    void operator()(ShaderLang::ParserShader* shader) const { ORREX_DELETE(shader, kMemRenderer); }
};
typedef std::unique_ptr<ShaderLang::ParserShader, ParserShaderDeleter> ParsedShader;

class ShaderLangTest : public testing::Test
{
protected:
    void SetUp() override { InitShaderLang(); }
    void TearDown() override { CleanupShaderLang(); }

    ParsedShader Parse(const std::string& text, int platform = ShaderLang::kShaderPlatformGLES)
    {
        errors.Clear();
        return ParsedShader(ShaderLang::RunShaderParser(text.data(), text.size(), platform, errors));
    }

    // The messages as "line: text" lines, warnings marked.
    std::string Messages() const
    {
        std::string text;
        for (const ShaderErrors::Entry& entry : errors.GetEntries())
            text += std::to_string(entry.line) + (entry.warning ? ": warning: " : ": ") + entry.message + "\n";
        return text;
    }

    static const ShaderLang::ParserPass& NormalPass(const ShaderLang::ParserShader& shader, size_t subShader,
                                                    size_t pass)
    {
        const ShaderLang::ParserBasePass* base = shader.subShaders.at(subShader)->passes.at(pass);
        EXPECT_EQ(ShaderLang::kParserPassNormal, base->kind);
        return static_cast<const ShaderLang::ParserPass&>(*base);
    }

    ShaderErrors errors;
};

// The built-in error shader, byte for byte: a tab after the first brace and
// a tab, a space and a line feed before the last.
const char kErrorShaderText[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { "
    "constantColor (1,0,1,1) combine constant }}}\t \n}";
