#pragma once
// What shaders and materials connect to at engine start-up: the default
// shader made at the end of graphics start-up, every material's sheet
// dropped at quit, the shader runtime's lookup of shaders by name, and the
// texture notices that mark a material changed. Main thread, once.

void InstallShaderServices();
