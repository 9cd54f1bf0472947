#pragma once
// What textures connect to at engine start-up: the quality level's
// anisotropic filtering and master texture limit reach Texture (the LOD
// targets stay recorded until rendering installs its own), and a device that
// recreates its resources has every texture upload again. Main thread, once.

void InstallTextureServices();
