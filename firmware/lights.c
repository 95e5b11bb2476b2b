/*
 * Eight lights from a serial line, for an ATmega328P at 16 MHz (Arduino Uno, Nano).
 *
 * Says it is ready with one byte, READY_BYTE, then sets the eight light pins to
 * each byte it receives at 115200 baud, 8N1. Bit 0 is channel 1.
 *
 * The 328P has no eight free pins on one port on these boards (PD0/PD1 are the
 * serial line, PB6/PB7 the crystal), so a byte takes two port writes, back to back:
 *
 *   bit:     0    1    2    3    4    5    6    7
 *   pin:    PB0  PB1  PB2  PB3  PB4  PB5  PD6  PD7
 *   board:  D8   D9   D10  D11  D12  D13  D6   D7
 */
#include <avr/io.h>
#include <stdint.h>

#define BAUD 115200
/* 16 MHz gives 115200 baud only within 2.1 %, as every board at this speed does. */
#define BAUD_TOL 3
#include <util/setbaud.h>

#define READY_BYTE 'R'
#define PORTB_LIGHTS 0x3F
#define PORTD_LIGHTS 0xC0

int main(void)
{
    DDRB |= PORTB_LIGHTS;
    DDRD |= PORTD_LIGHTS;

    UBRR0H = UBRRH_VALUE;
    UBRR0L = UBRRL_VALUE;
#if USE_2X
    UCSR0A |= _BV(U2X0);
#else
    UCSR0A &= (uint8_t)~_BV(U2X0);
#endif
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0);

    loop_until_bit_is_set(UCSR0A, UDRE0);
    UDR0 = READY_BYTE;

    for (;;) {
        loop_until_bit_is_set(UCSR0A, RXC0);
        const uint8_t lights = UDR0;
        PORTB = (uint8_t)((PORTB & (uint8_t)~PORTB_LIGHTS) | (lights & PORTB_LIGHTS));
        PORTD = (uint8_t)((PORTD & (uint8_t)~PORTD_LIGHTS) | (lights & PORTD_LIGHTS));
    }
}
