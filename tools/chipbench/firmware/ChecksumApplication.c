// A test application for the chip bench: it computes the CRC-32 of the whole
// application area (0x0000 to 0x37FF, as it reads from its own flash) and prints
// it over the serial line again and again, so that a test can tell that the
// uploaded firmware runs and is the one it uploaded.
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>
#include <util/delay.h>

#define APPLICATION_END 0x3800u
#define LINE_BAUD 19200UL

static void sendByte(uint8_t value) {
    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = value;
}

static void sendText(const char* text) {
    while (*text != '\0') {
        sendByte((uint8_t)*text++);
    }
}

static uint32_t applicationCrc32(void) {
    uint32_t crc = 0xFFFFFFFFUL;
    for (uint16_t address = 0; address < APPLICATION_END; ++address) {
        crc ^= pgm_read_byte(address);
        for (uint8_t bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
        }
    }
    return ~crc;
}

int main(void) {
    UBRR0 = (uint16_t)(F_CPU / (16 * LINE_BAUD) - 1);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(TXEN0);

    const uint32_t crc = applicationCrc32();
    char line[] = "Application CRC-32 00000000\r\n";
    static const char digits[] = "0123456789ABCDEF";
    for (uint8_t i = 0; i < 8; ++i) {
        line[19 + i] = digits[(crc >> (28 - 4 * i)) & 0xF];
    }
    for (;;) {
        sendText(line);
        _delay_ms(100);
    }
}
