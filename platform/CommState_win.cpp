#include "CommState_win.h"

#include <algorithm>

namespace platform {

DCB commStateFor(const DCB& current, const LineSettings& settings) {
    // The fields are set one by one: BuildCommDCB's settings text is parsed
    // differently from one system to the next.
    DCB dcb = current;
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = settings.baud;
    const int dataBits = std::clamp(settings.dataBits, 5, 8);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.Parity = settings.parity == Parity::None   ? NOPARITY
                 : settings.parity == Parity::Even ? EVENPARITY
                                                   : ODDPARITY;
    // The common UART driver refuses 5 data bits with 2 stop bits; its UART
    // sends 1.5 stop bits for "2" at 5 data bits, and that is what it takes.
    dcb.StopBits = settings.stopBits != 2 ? ONESTOPBIT : dataBits == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity != Parity::None;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    // SetCommState refuses equal XON and XOFF characters even with XON/XOFF
    // off, and some USB drivers report both as 0: always the usual pair.
    dcb.XonChar = kXonChar;
    dcb.XoffChar = kXoffChar;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    return dcb;
}

}  // namespace platform
