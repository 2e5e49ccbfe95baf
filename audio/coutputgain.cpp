/*
 * Reads the gain once per call, so one buffer gets one volume.
 */
#include "coutputgain.h"

#include "pcmgain.h"

void cOutputGain::apply(char* data, quint32 length) const
{
    if (m_outputApplies)
        return;
    PcmGain::apply(m_format.formatTag, m_format.bitsPerSample, data, length, gain());
}
