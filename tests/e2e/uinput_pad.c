// SPDX-License-Identifier: Zlib
/* uinput_pad.c - a game controller made by the kernel (uinput), as a real one plugged in would
 * be: it reports itself as an Xbox 360 pad, so SDL gives it its standard mapping. Prints
 * "ready" once the device exists, then moves its buttons as lines on stdin say: "a 1" presses
 * A, "a 0" lets it go (a, b, x, y, back, start). Removes the device at the end of input.
 *   uinput_pad          exits 77 when /dev/uinput cannot be opened */
#include <fcntl.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int device = -1;

static void Emit(int type, int code, int value) {
    struct input_event event;
    memset(&event, 0, sizeof event);
    event.type = (unsigned short)type;
    event.code = (unsigned short)code;
    event.value = value;
    if (write(device, &event, sizeof event) != (ssize_t)sizeof event) perror("uinput_pad: write");
}

static void Axis(int code, int minimum, int maximum) {
    struct uinput_abs_setup axis;
    memset(&axis, 0, sizeof axis);
    axis.code = (unsigned short)code;
    axis.absinfo.minimum = minimum;
    axis.absinfo.maximum = maximum;
    ioctl(device, UI_SET_ABSBIT, code);
    ioctl(device, UI_ABS_SETUP, &axis);
}

int main(void) {
    static const struct { const char* name; int code; } buttons[] = {
        {"a", BTN_SOUTH}, {"b", BTN_EAST}, {"x", BTN_NORTH}, {"y", BTN_WEST},
        {"back", BTN_SELECT}, {"start", BTN_START}, {"guide", BTN_MODE},
        {"lb", BTN_TL}, {"rb", BTN_TR}, {"ls", BTN_THUMBL}, {"rs", BTN_THUMBR},
    };
    const int buttonCount = (int)(sizeof buttons / sizeof buttons[0]);
    device = open("/dev/uinput", O_WRONLY | O_NONBLOCK);
    if (device < 0) {
        perror("uinput_pad: /dev/uinput");
        return 77;
    }
    ioctl(device, UI_SET_EVBIT, EV_KEY);
    for (int i = 0; i < buttonCount; ++i) ioctl(device, UI_SET_KEYBIT, buttons[i].code);
    ioctl(device, UI_SET_EVBIT, EV_ABS);
    Axis(ABS_X, -32768, 32767);
    Axis(ABS_Y, -32768, 32767);
    Axis(ABS_RX, -32768, 32767);
    Axis(ABS_RY, -32768, 32767);
    Axis(ABS_Z, 0, 255);
    Axis(ABS_RZ, 0, 255);
    Axis(ABS_HAT0X, -1, 1);
    Axis(ABS_HAT0Y, -1, 1);
    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_USB;
    setup.id.vendor = 0x045e;                   /* the Xbox 360 controller's ids */
    setup.id.product = 0x028e;
    setup.id.version = 0x0114;
    snprintf(setup.name, UINPUT_MAX_NAME_SIZE, "Microsoft X-Box 360 pad");
    if (ioctl(device, UI_DEV_SETUP, &setup) < 0 || ioctl(device, UI_DEV_CREATE) < 0) {
        perror("uinput_pad: create");
        return 77;
    }
    printf("ready\n");
    fflush(stdout);
    char line[64];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char name[16];
        int down = 0;
        if (sscanf(line, "%15s %d", name, &down) != 2) continue;
        for (int i = 0; i < buttonCount; ++i) {
            if (strcmp(name, buttons[i].name) != 0) continue;
            Emit(EV_KEY, buttons[i].code, down != 0);
            Emit(EV_SYN, SYN_REPORT, 0);
        }
    }
    ioctl(device, UI_DEV_DESTROY);
    close(device);
    return 0;
}
