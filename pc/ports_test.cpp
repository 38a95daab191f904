// The I/O bus: the CRT controller of each adapter through its own ports.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace pc;

TEST(CrtcPorts, each_adapter_keeps_its_registers_and_reads_an_unknown_index_as_ff) {
    struct Case {
        Adapter adapter;
        uint16_t index_port;
        uint16_t other_index_port;  // the other adapter group's, which must not answer
    };
    const Case cases[] = {
        {Adapter::cga, 0x3D4, 0x3B4},
        {Adapter::hercules, 0x3B4, 0x3D4},
        {Adapter::ega, 0x3D4, 0x3B4},
        {Adapter::vga, 0x3D4, 0x3B4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(adapter_name(c.adapter));
        machine_reset(MachineConfig{c.adapter, 512});
        const uint16_t data_port = uint16_t(c.index_port + 1);
        port_out(c.index_port, 0x0E);  // cursor location high
        port_out(data_port, 0x5A);
        EXPECT_EQ(port_in(c.index_port), 0x0E);
        EXPECT_EQ(port_in(data_port), 0x5A);
        port_out(c.index_port, 0x18);  // the last register kept
        port_out(data_port, 0x3C);
        EXPECT_EQ(port_in(data_port), 0x3C);
        // Past the registers kept: the write is ignored and the read is 0xFF.
        port_out(c.index_port, 0x19);
        port_out(data_port, 0x77);
        EXPECT_EQ(port_in(data_port), 0xFF);
        port_out(c.index_port, 0xFF);
        port_out(data_port, 0x77);
        EXPECT_EQ(port_in(data_port), 0xFF);
        port_out(c.index_port, 0x0E);
        EXPECT_EQ(port_in(data_port), 0x5A);
        port_out(c.index_port, 0x18);
        EXPECT_EQ(port_in(data_port), 0x3C);
        EXPECT_EQ(port_in(uint16_t(c.other_index_port + 1)), 0xFF);
    }
}

}  // namespace
