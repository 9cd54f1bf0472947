#pragma once
// The scanner of the shader language: turns one shader text into the tokens
// the grammar reads. Many words are keywords only right after a particular
// command, so it switches between start conditions as it goes. Its state is
// process-wide: one scan runs at a time, on the main thread. The token codes
// and the token value are the grammar's (the generated ShaderGrammar.h).

#include <cstddef>

namespace ShaderLang
{
// Scans a copy of text[0, length), up to its first zero byte; line 1, main
// condition.
void BeginScan(const char* text, size_t length);
// The next token (0 at the end of the text) with its value set: an integer,
// a float (NUMBER) or a malloc'ed text that the caller frees (STRING,
// IDENTIFIER, BRACKETED_NAME).
int NextToken();
// Frees the copy.
void EndScan();
// The line the scanner is on; saturates at 2^31 - 1.
int CurrentLine();
// "Parse error: <text>" as an error at the current line, in the message list
// of the running parse (none outside a parse).
void ReportParseError(const char* text);
} // namespace ShaderLang
