// The device-control block sent to the driver, for every line setting the
// programs may ask for, starting from what a USB CDC driver reports.
#include "CommState_win.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// What some USB CDC drivers give from GetCommState: XON and XOFF both 0, flow
// control flags left on from an earlier program.
DCB driverReport() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = 115200;
    dcb.ByteSize = 8;
    dcb.XonChar = 0;
    dcb.XoffChar = 0;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fAbortOnError = TRUE;
    dcb.fNull = TRUE;
    return dcb;
}

TEST(CommState, EveryLineSettingGivesABlockTheDriverTakes) {
    const unsigned rates[] = {300, 1200, 2400, 9600, 19200, 115200, 230400};
    for (const unsigned baud : rates) {
        for (int dataBits = 5; dataBits <= 8; ++dataBits) {
            for (const Parity parity : {Parity::None, Parity::Even, Parity::Odd}) {
                for (const int stopBits : {1, 2}) {
                    const LineSettings settings{baud, dataBits, parity, stopBits};
                    SCOPED_TRACE(::testing::Message()
                                 << baud << " baud " << dataBits << " data bits parity "
                                 << static_cast<int>(parity) << " stop " << stopBits);
                    const DCB dcb = commStateFor(driverReport(), settings);
                    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
                    EXPECT_EQ(dcb.BaudRate, baud);
                    EXPECT_EQ(dcb.ByteSize, dataBits);
                    EXPECT_EQ(dcb.Parity, parity == Parity::None   ? NOPARITY
                                          : parity == Parity::Even ? EVENPARITY
                                                                   : ODDPARITY);
                    EXPECT_EQ(dcb.fParity, parity != Parity::None ? 1u : 0u);
                    // 5 data bits with 2 stop bits is refused; the UART's
                    // "2" at 5 data bits is 1.5. 1.5 never goes with 6 to 8.
                    const BYTE expectedStop = stopBits == 1   ? ONESTOPBIT
                                              : dataBits == 5 ? ONE5STOPBITS
                                                              : TWOSTOPBITS;
                    EXPECT_EQ(dcb.StopBits, expectedStop);
                    EXPECT_NE(dcb.XonChar, dcb.XoffChar);
                    EXPECT_EQ(dcb.XonChar, kXonChar);
                    EXPECT_EQ(dcb.XoffChar, kXoffChar);
                    EXPECT_EQ(dcb.fBinary, 1u);
                    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
                    EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
                    EXPECT_EQ(dcb.fOutX, 0u);
                    EXPECT_EQ(dcb.fInX, 0u);
                    EXPECT_EQ(dcb.fNull, 0u);
                    EXPECT_EQ(dcb.fAbortOnError, 0u);
                    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
                    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform
