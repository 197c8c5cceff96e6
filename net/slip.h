#pragma once
// Sharing a serial port with the SLIP driver.
//
//   slippause(port)    ask the driver to let go of the port; 0 paused (or nothing shares it)
//   slipresume(code)   hand the port back; code
int slippause(const char *port);
int slipresume(int code);
