#pragma once
// The device's graphics memory in megabytes, for the default quality. With a current OpenGL
// context (the window's renderer on the OpenGL driver) the driver is asked through its memory
// extensions (the dedicated memory of GL_NVX_gpu_memory_info, else the free texture memory of
// GL_ATI_meminfo); otherwise, and when the driver has neither, the platform's figure is used
// (engine::Platform::GraphicsMemorySize: 2048 on the desktop unless a back end reports otherwise).
namespace Ravlune::Graphics {

int GraphicsMemoryMegabytes();
// Only the driver's answer: 0 without a context or without either extension.
int DriverGraphicsMemoryMegabytes();

}  // namespace Ravlune::Graphics
