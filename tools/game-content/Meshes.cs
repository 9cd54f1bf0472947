using System;
using System.Collections.Generic;

namespace GameContent
{
    // The quad a sprite frame is drawn on: four vertices around the frame's
    // pivot, with positions and the frame's atlas rectangle as texture
    // coordinates, two triangles in one submesh.
    public static class Meshes
    {
        public static JsonObject Quad(string name, double width, double height, double pivotX, double pivotY,
                                      int[] rect, int atlasWidth, int atlasHeight)
        {
            double left = -pivotX * width, right = (1 - pivotX) * width;
            double bottom = -pivotY * height, top = (1 - pivotY) * height;
            double u0 = (double)rect[0] / atlasWidth, u1 = (double)(rect[0] + rect[2]) / atlasWidth;
            double v0 = (double)rect[1] / atlasHeight, v1 = (double)(rect[1] + rect[3]) / atlasHeight;
            double[][] vertices = {
                new[] { left, bottom, 0, u0, v0 },
                new[] { right, bottom, 0, u1, v0 },
                new[] { left, top, 0, u0, v1 },
                new[] { right, top, 0, u1, v1 },
            };
            var bytes = new List<byte>();
            foreach (double[] vertex in vertices)
            {
                foreach (double value in vertex)
                    bytes.AddRange(LittleEndian(BitConverter.GetBytes((float)value)));
            }
            var indices = new List<byte>();
            foreach (ushort index in new ushort[] { 0, 1, 2, 2, 1, 3 })
                indices.AddRange(LittleEndian(BitConverter.GetBytes(index)));

            JsonObject bounds = Bounds((left + right) / 2, (bottom + top) / 2, (right - left) / 2, (top - bottom) / 2);
            var submesh = new JsonObject();
            submesh["firstByte"] = new JsonNumber(0);
            submesh["indexCount"] = new JsonNumber(6);
            submesh["isTriStrip"] = new JsonNumber(0);
            submesh["triangleCount"] = new JsonNumber(2);
            submesh["firstVertex"] = new JsonNumber(0);
            submesh["vertexCount"] = new JsonNumber(4);
            submesh["localAABB"] = bounds;

            var stream = new JsonObject();
            stream["channelMask"] = new JsonNumber(9);
            stream["offset"] = new JsonNumber(0);
            stream["stride"] = new JsonNumber(20);
            stream["align"] = new JsonNumber(16);
            var vertexData = new JsonObject();
            vertexData["m_CurrentChannels"] = new JsonNumber(9);
            vertexData["m_VertexCount"] = new JsonNumber(4);
            vertexData["m_Streams[0]"] = stream;
            vertexData["m_DataSize"] = Bytes(bytes);

            var fields = new JsonObject();
            fields["m_Name"] = new JsonString(name);
            fields["m_SubMeshes"] = new JsonArray(new Json[] { submesh });
            fields["m_IndexBuffer"] = Bytes(indices);
            fields["m_VertexData"] = vertexData;
            fields["m_LocalAABB"] = bounds.Copy();
            return fields;
        }

        static byte[] LittleEndian(byte[] bytes)
        {
            if (!BitConverter.IsLittleEndian)
                Array.Reverse(bytes);
            return bytes;
        }

        static JsonArray Bytes(List<byte> bytes)
        {
            var array = new JsonArray();
            foreach (byte b in bytes)
                array.Add(new JsonNumber(b));
            return array;
        }

        static JsonObject Bounds(double cx, double cy, double ex, double ey)
        {
            var bounds = new JsonObject();
            bounds["m_Center"] = Values.Vector((float)cx, (float)cy, 0);
            bounds["m_Extent"] = Values.Vector((float)ex, (float)ey, 0);
            return bounds;
        }
    }
}
