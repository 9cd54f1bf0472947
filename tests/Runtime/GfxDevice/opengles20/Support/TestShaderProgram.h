#pragma once
// Minimal GLSL programs that tests write themselves: compiled and linked
// with the attributes bound at the given locations; a compile or link
// failure fails the test. The caller deletes the program.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

inline GLuint CompileTestShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << source;
    return shader;
}

inline GLuint LinkTestProgram(const char* vertexSource, const char* fragmentSource,
                              std::initializer_list<std::pair<GLuint, const char*>> attributes)
{
    const GLuint program = glCreateProgram();
    const GLuint vertex = CompileTestShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = CompileTestShader(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (const auto& attribute : attributes)
        glBindAttribLocation(program, attribute.first, attribute.second);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}
