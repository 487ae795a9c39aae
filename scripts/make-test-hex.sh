#!/usr/bin/env bash
# Writes a test firmware image of 14336 bytes as Intel HEX, 16 bytes a record,
# lines ending in CR LF, to standard output.
awk 'BEGIN {
  for (address = 0; address < 14336; address += 16) {
    sum = 16 + int(address / 256) + address % 256
    line = sprintf(":10%04X00", address)
    for (i = 0; i < 16; i++) {
      byte = (address * 7 + i * 13 + int(address / 256)) % 256
      sum += byte
      line = line sprintf("%02X", byte)
    }
    printf "%s%02X\r\n", line, (256 - sum % 256) % 256
  }
  printf ":00000001FF\r\n"
}'
