#pragma once
// A GLSL program for read-back tests: the vertex position through the
// model-view-projection matrix, every fragment opaque green.

const char kGreenProgram[] = "!!GLES\n"
                             "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                             "#endif\n";
