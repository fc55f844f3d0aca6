#!/bin/busybox sh
# The guest's first process: sets up a minimal system with a kernel sequencer, runs the command
# the host gave (/zelton/run, added to the initramfs for each boot), reports its exit status on
# the console and powers off. Nothing in here reaches a network.
/bin/busybox --install -s /bin
export PATH=/bin:/sbin:/usr/bin
# The initramfs itself is a writable file system in memory: /tmp needs no mount of its own
# (which would hide the files the host added there).
mkdir -p /proc /sys /dev /tmp /run
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/shm && mount -t tmpfs tmpfs /dev/shm
# The kernel asks for modules it lacks (the rawmidi-to-sequencer bridge) through this program.
echo /bin/modprobe >/proc/sys/kernel/modprobe

status=0
# snd-seq-dummy: the "Midi Through" port, which loops back what it receives.
# snd-virmidi: sound card 0 with four raw MIDI devices, each a sequencer port as well.
for module in snd-seq-dummy snd-virmidi; do
  if ! modprobe "$module"; then
    echo "zelton-guest: cannot load $module"
    status=125
  fi
done
if [ "$status" -eq 0 ] && [ ! -e /dev/snd/seq ]; then
  echo "zelton-guest: no /dev/snd/seq after loading the sequencer"
  status=125
fi

if [ "$status" -eq 0 ]; then
  cd /tmp
  sh /zelton/run
  status=$?
fi
echo "zelton-guest: exit status $status"
sync
poweroff -f
