// The board's serial bootloader, for the chip bench. It lives in the boot section
// at byte 0x3800, where the chip starts, and writes the application area below it
// with the chip's own self-programming.
//
// It serves one command at a time, as a small bootloader of this kind does: it
// reads a command, reads the command's argument bytes, does the work and queues
// each reply byte only when the transmitter has room for it. While it waits for
// the transmitter or for a page write, it reads nothing, so bytes that the PC
// sends meanwhile pile up in the receiver.
//
// Built once per board: BOARD_IDENTIFIER is what "S" answers.
#include <avr/boot.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#ifndef BOARD_IDENTIFIER
#error "BOARD_IDENTIFIER (the answer to S) is set by the build"
#endif

#define APPLICATION_END 0x3800u  // the first byte of the boot section
#define ACKNOWLEDGE '\r'
#define LINE_BAUD 19200UL

static void sendByte(uint8_t value) {
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = value;
}

static uint8_t receiveByte(void) {
    loop_until_bit_is_set(UCSR0A, RXC0);
    return UDR0;
}

static void eraseApplication(void) {
    for (uint16_t page = 0; page < APPLICATION_END; page += SPM_PAGESIZE) {
        boot_page_erase(page);
        boot_spm_busy_wait();
    }
    boot_rww_enable();
}

int main(void) {
    static const char identifier[] = BOARD_IDENTIFIER;
    uint16_t address = 0;
    uint8_t lowByte = 0xFF;

    UBRR0 = (uint16_t)(F_CPU / (16 * LINE_BAUD) - 1);
    UCSR0A = 0;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);  // 8N1
    UCSR0B = _BV(RXEN0) | _BV(TXEN0);

    for (;;) {
        const uint8_t command = receiveByte();
        switch (command) {
            case 'S':
                for (uint8_t i = 0; identifier[i] != '\0'; ++i) {
                    sendByte((uint8_t)identifier[i]);
                }
                break;
            case 's':  // the signature, last byte first
                sendByte(SIGNATURE_2);
                sendByte(SIGNATURE_1);
                sendByte(SIGNATURE_0);
                break;
            case 'P':
            case 'L':
                sendByte(ACKNOWLEDGE);
                break;
            case 'e':
                eraseApplication();
                sendByte(ACKNOWLEDGE);
                break;
            case 'A': {
                const uint8_t high = receiveByte();
                const uint8_t low = receiveByte();
                address = (uint16_t)((high << 8) | low);  // a byte offset
                sendByte(ACKNOWLEDGE);
                break;
            }
            case 'c':
                lowByte = receiveByte();
                sendByte(ACKNOWLEDGE);
                break;
            case 'C': {
                const uint8_t highByte = receiveByte();
                // The boot section is never written: the bootloader must survive
                // any address it is given.
                if (address < APPLICATION_END) {
                    boot_page_fill(address, (uint16_t)(lowByte | (highByte << 8)));
                }
                address += 2;
                sendByte(ACKNOWLEDGE);
                break;
            }
            case 'm':
                if (address < APPLICATION_END) {
                    boot_page_write(address);
                    boot_spm_busy_wait();
                    boot_rww_enable();
                }
                sendByte(ACKNOWLEDGE);
                break;
            case 'R': {
                const uint16_t word = pgm_read_word(address);
                address += 2;
                sendByte((uint8_t)(word >> 8));
                sendByte((uint8_t)word);
                break;
            }
            case 'l': {
                const uint8_t lockByte = receiveByte();
                // The argument names the bits to program (clear); the chip takes
                // the byte itself from r0.
                boot_lock_bits_set((uint8_t)~lockByte);
                boot_spm_busy_wait();
                sendByte(ACKNOWLEDGE);
                break;
            }
            default:
                sendByte('?');
                break;
        }
    }
}
